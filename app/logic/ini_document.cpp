/*
 * Holds a profile text as a vector of lines with their breaks removed, and finds sections and keys
 * by line index. findSection gives the header, sectionEnd the index of the next header, and
 * findKey searches the lines between them. set replaces one line or inserts lines, and bytes()
 * joins all lines with CR LF.
 */
#include "app/logic/ini_document.h"

namespace veltrin {

namespace {

constexpr size_t npos = std::string::npos;

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The name inside "[...]", or nothing when the line opens no section.
std::optional<std::string> sectionName(const std::string& line) {
  const std::string text = trimmed(line);
  // The first ']' ends the name, so [a]b] names a, and [] names an empty section.
  if (text.size() < 2 || text.front() != '[') return std::nullopt;
  const size_t close = text.find(']');
  if (close == npos) return std::nullopt;
  return trimmed(text.substr(1, close - 1));
}

}  // namespace

IniDocument::IniDocument(const std::string& bytes) {
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    // Splits at LF only and drops one CR before it. A final LF adds no empty line, so a, CR, LF,
    // b, LF gives the lines a and b.
    if (end == npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(line);
    start = end + 1;
  }
}

size_t IniDocument::findSection(const std::string& section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    const auto name = sectionName(lines_[i]);
    if (name && sameName(*name, section)) return i;
  }
  return npos;
}

size_t IniDocument::sectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < lines_.size() && !sectionName(lines_[i])) ++i;
  return i;
}

std::optional<size_t> IniDocument::findKey(size_t header, const std::string& key) const {
  const size_t end = sectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    const size_t equals = lines_[i].find('=');
    // Lines without '=' are never matched as keys.
    if (equals == npos) continue;
    if (sameName(trimmed(lines_[i].substr(0, equals)), key)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniDocument::get(const std::string& section, const std::string& key) const {
  const size_t header = findSection(section);
  if (header == npos) return std::nullopt;
  const auto line = findKey(header, key);
  if (!line) return std::nullopt;
  const std::string& text = lines_[*line];
  // The value is everything after the first '=', so a=b=c reads as b=c.
  return trimmed(text.substr(text.find('=') + 1));
}

void IniDocument::set(const std::string& section, const std::string& key, const std::string& value) {
  const std::string entry = key + "=" + value;
  const size_t header = findSection(section);
  if (header == npos) {
    // A new section goes at the very end, with no blank line before it.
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
