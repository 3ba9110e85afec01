#include "app/ini_document.h"

#include <cstdint>
#include <string_view>

#include "package/gbk_walk.h"

namespace veltrin {

namespace {

constexpr size_t npos = std::string::npos;

// Length of the blank that starts at `at`, or 0.
size_t blankLength(std::string_view text, size_t at) {
  const auto byte = static_cast<uint8_t>(text[at]);
  return (byte == ' ' || byte == '\t' || byte == '\v' || byte == '\f' || byte == 0x1A) ? 1 : 0;
}

// Walks whole GBK characters, so that a trail byte is never taken for a
// blank, a bracket or a letter.
std::string_view trimmed(std::string_view text) {
  size_t first = npos;
  size_t last = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t blank = blankLength(text, at);
    if (blank > 0) {
      at += blank;
      continue;
    }
    const size_t length = gbkCharLength(static_cast<uint8_t>(text[at]));
    if (first == npos) first = at;
    at += length;
    last = at < text.size() ? at : text.size();
  }
  if (first == npos) return {};
  return text.substr(first, last - first);
}

// Position of the last `wanted` ASCII character, or npos.
size_t lastAscii(std::string_view text, char wanted) {
  size_t found = npos;
  for (size_t at = 0; at < text.size(); at += gbkCharLength(static_cast<uint8_t>(text[at]))) {
    if (text[at] == wanted) found = at;
  }
  return found;
}

size_t firstAscii(std::string_view text, char wanted) {
  for (size_t at = 0; at < text.size(); at += gbkCharLength(static_cast<uint8_t>(text[at]))) {
    if (text[at] == wanted) return at;
  }
  return npos;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t at = 0; at < a.size();) {
    const size_t length = gbkCharLength(static_cast<uint8_t>(a[at]));
    if (length == 1) {
      if (lowerAscii(a[at]) != lowerAscii(b[at])) return false;
    } else if (a.substr(at, length) != b.substr(at, length)) {
      return false;
    }
    at += length;
  }
  return true;
}

// The name inside "[...]", or nothing when the line opens no section.
std::optional<std::string_view> sectionName(std::string_view line) {
  const std::string_view text = trimmed(line);
  if (text.empty() || text.front() != '[') return std::nullopt;
  const size_t close = lastAscii(text, ']');
  if (close == npos) return std::nullopt;
  return trimmed(text.substr(1, close - 1));
}

// The key name of a setting line: the text before '=' (the whole line when
// there is none).
std::string_view keyName(std::string_view line) {
  const std::string_view text = trimmed(line);
  return trimmed(text.substr(0, firstAscii(text, '=')));
}

std::string unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return std::string(value.substr(1, value.size() - 2));
  }
  return std::string(value);
}

}  // namespace

IniDocument::IniDocument(const std::string& bytes) {
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", start);
    if (end == npos) end = bytes.size();
    lines_.push_back(bytes.substr(start, end - start));
    // A CR LF pair ends one line; any other break ends one line each.
    if (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

size_t IniDocument::findSection(const std::string& section) const {
  const std::string_view wanted = trimmed(section);
  for (size_t i = 0; i < lines_.size(); ++i) {
    const auto name = sectionName(lines_[i]);
    if (name && sameName(*name, wanted)) return i;
  }
  return npos;
}

size_t IniDocument::sectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < lines_.size() && !sectionName(lines_[i])) ++i;
  return i;
}

std::optional<size_t> IniDocument::findKey(size_t header, const std::string& key) const {
  const std::string_view wanted = trimmed(key);
  const size_t end = sectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    if (trimmed(lines_[i]).empty()) continue;
    if (sameName(keyName(lines_[i]), wanted)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniDocument::get(const std::string& section, const std::string& key) const {
  const size_t header = findSection(section);
  if (header == npos) return std::nullopt;
  const auto line = findKey(header, key);
  if (!line) return std::nullopt;
  const std::string_view text = trimmed(lines_[*line]);
  const size_t equals = firstAscii(text, '=');
  if (equals == npos) return std::string();
  return unquoted(trimmed(text.substr(equals + 1)));
}

void IniDocument::set(const std::string& section, const std::string& key, const std::string& value) {
  const std::string entry = key + "=" + value;
  const size_t header = findSection(section);
  if (header == npos) {
    lines_.push_back("[" + section + "]");
    lines_.push_back(entry);
    return;
  }
  if (const auto line = findKey(header, key)) {
    lines_[*line] = entry;
    return;
  }
  // After the section's last non-blank line, so a blank separator stays last.
  size_t at = sectionEnd(header);
  while (at > header + 1 && trimmed(lines_[at - 1]).empty()) --at;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), entry);
}

std::string IniDocument::bytes() const {
  std::string out;
  for (const std::string& line : lines_) out += line + "\r\n";
  return out;
}

}  // namespace veltrin
