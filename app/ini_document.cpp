/*
 * Holds a profile file as one text buffer, with its UTF-8 byte order mark kept apart, and finds
 * lines by scanning that buffer on demand instead of storing them. A lookup goes through
 * findSection and then findKey within that section. Each walks lines through lineAt and compares
 * names through the GBK-aware trimming and matching helpers. set edits the buffer in place, so
 * bytes it does not touch stay as read, and bytes() writes every line out again with a CR LF
 * ending.
 */
#include "app/ini_document.h"

#include <cstdint>
#include <string_view>

#include "package/gbk_walk.h"

namespace veltrin {

namespace {

constexpr size_t npos = std::string::npos;
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Length of the blank that starts at `at`, or 0.
size_t blankLength(std::string_view text, size_t at) {
  const auto byte = static_cast<uint8_t>(text[at]);
  // Only these single ASCII bytes count as blanks. No multi-byte character is a blank.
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
    // last is the end of the last non-blank character, clamped to the text when a lead byte's
    // length would run past it. For two blanks, ab, a blank and a tab, first is 2 and last is 4,
    // giving ab.
    last = at < text.size() ? at : text.size();
  }
  // An empty text, or one of blanks only, trims to empty.
  if (first == npos) return {};
  return text.substr(first, last - first);
}

// Position of the last `wanted` ASCII character, or npos.
size_t lastAscii(std::string_view text, char wanted) {
  size_t found = npos;
  // The scan goes forward from the start, the only place where character boundaries are known, and
  // keeps the last hit.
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
    // Single-byte characters compare with ASCII case folded; longer ones compare byte for byte, so
    // no trail byte is ever case-folded.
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
  // The last ']' bounds the name, so [a]b] names a]b. text[0] is '[', so close is at least 1.
  const size_t close = lastAscii(text, ']');
  if (close == npos) return std::nullopt;
  return trimmed(text.substr(1, close - 1));
}

// The key name of a setting line: the text before '=' (the whole line when
// there is none).
std::string_view keyName(std::string_view line) {
  const std::string_view text = trimmed(line);
  // When there is no '=', firstAscii's npos makes substr take the whole text, so the whole line is
  // the key.
  return trimmed(text.substr(0, firstAscii(text, '=')));
}

std::string unquoted(std::string_view value) {
  // Both ends must be the same quote. A value of a b in double quotes gives a b; a lone quote or a
  // mismatched pair stays as it is.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return std::string(value.substr(1, value.size() - 2));
  }
  return std::string(value);
}

}  // namespace

IniDocument::IniDocument(const std::string& bytes) {
  size_t start = 0;
  // compare clamps to the text's length, so a text shorter than the mark simply does not match.
  if (bytes.compare(0, kUtf8ByteOrderMark.size(), kUtf8ByteOrderMark) == 0) {
    byteOrderMark_ = kUtf8ByteOrderMark;
    start = kUtf8ByteOrderMark.size();
  }
  text_ = bytes.substr(start);
}

// A CR LF pair ends one line; any other break ends one line each. The last
// line needs no break.
std::optional<IniDocument::Line> IniDocument::lineAt(size_t at) const {
  const size_t size = text_.size();
  if (at >= size) return std::nullopt;
  const char* text = text_.data();
  size_t end = at;
  while (end < size && text[end] != '\r' && text[end] != '\n') ++end;
  // There is no break before the end, so end and next both point to the end, which stops any walk.
  if (end == size) return Line{at, size, size};
  // Only CR followed by LF is a single break. The text a, CR, CR, LF, b gives a, an empty line,
  // then b.
  const bool pair = text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n';
  return Line{at, end, end + (pair ? 2 : 1)};
}

std::string_view IniDocument::textOf(const Line& line) const {
  return std::string_view(text_).substr(line.start, line.end - line.start);
}

std::optional<IniDocument::Line> IniDocument::findSection(std::string_view section) const {
  const std::string_view wanted = trimmed(section);
  for (auto line = lineAt(0); line; line = lineAt(line->next)) {
    // Empty lines come from runs of breaks. Skipping them makes any run of breaks act as one.
    if (line->start == line->end) continue;
    const auto name = sectionName(textOf(*line));
    // The first matching header wins; later sections of the same name are never searched.
    if (name && sameName(*name, wanted)) return line;
  }
  return std::nullopt;
}

std::optional<IniDocument::Line> IniDocument::findKey(const Line& header, std::string_view key,
                                                      size_t* insertAt) const {
  const std::string_view wanted = trimmed(key);
  // Starts directly under the header, so a new key in an empty section goes right there.
  size_t afterLastFilled = header.next;
  for (auto line = lineAt(header.next); line; line = lineAt(line->next)) {
    if (line->start == line->end) continue;
    // The next header ends the section.
    if (sectionName(textOf(*line))) break;
    // Lines of blanks only are skipped without moving afterLastFilled, so a new key lands before
    // any trailing blank separator lines.
    if (trimmed(textOf(*line)).empty()) continue;
    // Every other line counts as filled, ';' lines and lines without '=' included.
    if (sameName(keyName(textOf(*line)), wanted)) return line;
    afterLastFilled = line->next;
  }
  if (insertAt != nullptr) *insertAt = afterLastFilled;
  return std::nullopt;
}

std::optional<std::string> IniDocument::get(const std::string& section, const std::string& key) const {
  const auto header = findSection(section);
  if (!header) return std::nullopt;
  const auto line = findKey(*header, key, nullptr);
  if (!line) return std::nullopt;
  const std::string_view text = trimmed(textOf(*line));
  const size_t equals = firstAscii(text, '=');
  // A matched line without '=' reads as an empty value.
  if (equals == npos) return std::string();
  return unquoted(trimmed(text.substr(equals + 1)));
}

void IniDocument::set(const std::string& section, const std::string& key, const std::string& value) {
  // Key and value go in as given, untrimmed.
  const std::string entry = key + "=" + value;
  const auto header = findSection(section);
  size_t at = text_.size();
  std::string inserted;
  if (!header) {
    inserted = "[" + section + "]\r\n" + entry + "\r\n";
  } else if (size_t insertAt = 0; const auto line = findKey(*header, key, &insertAt)) {
    text_.replace(line->start, line->end - line->start, entry);
    return;
  } else {
    at = insertAt;
    inserted = entry + "\r\n";
  }
  // After a last line without its break, the new lines need one first.
  const bool unterminated = at == text_.size() && !text_.empty() && text_.back() != '\r' && text_.back() != '\n';
  text_.insert(at, unterminated ? "\r\n" + inserted : inserted);
}

std::string IniDocument::bytes() const {
  std::string out;
  // Each byte becomes at most two bytes, when a lone break turns into CR LF, so twice the text is
  // enough.
  out.reserve(byteOrderMark_.size() + text_.size() * 2);
  out += byteOrderMark_;
  for (auto line = lineAt(0); line; line = lineAt(line->next)) {
    out += textOf(*line);
    // Every line, the last and any empty one included, ends in CR LF, so files using LF or CR
    // alone are written back with CR LF.
    out += "\r\n";
  }
  return out;
}

}  // namespace veltrin
