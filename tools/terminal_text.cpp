/*
 * Prepares untrusted UTF-8 for a terminal and measures it in columns. decodeAt walks the text one
 * character at a time, and it turns each malformed byte into a one-byte invalid character, so no
 * loop can stall. terminalSafe escapes controls and invisible marks. displayWidth, cutToWidth and
 * keepEndInWidth count two columns for wide characters and none for combining marks, through
 * widthOf. The width functions are meant to run on text that terminalSafe has already escaped.
 */
#include "tools/terminal_text.h"

#include <cstdint>
#include <cstdio>

namespace veltrin::mubtool {

namespace {

// One decoded character: its code point and its length in bytes, or a
// length of 1 and no code point for a byte that does not start valid UTF-8.
struct Decoded {
  char32_t codePoint;
  size_t length;
  bool valid;
};

// The caller must pass at < text.size(). A multi-byte lead gives the length, e.g. E2 80 A6: the
// lead's low bits are 2, and two continuation bytes follow, giving (2<<6|0x00)<<6|0x26 = U+2026.
Decoded decodeAt(const std::string& text, size_t at) {
  const auto byte = [&](size_t n) { return static_cast<unsigned char>(text[at + n]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  size_t length = 0;
  char32_t cp = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) length = 2, cp = lead & 0x1F, least = 0x80;
  else if ((lead & 0xF0) == 0xE0) length = 3, cp = lead & 0x0F, least = 0x800;
  else if ((lead & 0xF8) == 0xF0) length = 4, cp = lead & 0x07, least = 0x10000;
  else return {0, 1, false};
  // Checked before reading continuation bytes, so a sequence cut off at the end of the text never
  // reads past it.
  if (at + length > text.size()) return {0, 1, false};
  for (size_t n = 1; n < length; ++n) {
    if ((byte(n) & 0xC0) != 0x80) return {0, 1, false};
    cp = (cp << 6) | (byte(n) & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below the two-byte least of 0x80), values past
  // U+10FFFF, and UTF-16 surrogates.
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 1, false};
  return {cp, length, true};
}

bool isC0OrDel(char32_t cp) { return cp < 0x20 || cp == 0x7F; }

// C1 controls, and the marks that change the order or the look of the text
// around them without showing themselves.
bool isInvisibleControl(char32_t cp) {
  return (cp >= 0x80 && cp <= 0x9F) || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
         (cp >= 0x2060 && cp <= 0x2069) || cp == 0xFEFF;
}

bool isWide(char32_t cp) {
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kWide[] = {
      {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
      {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
      {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
  };
  for (const Range& r : kWide)
    if (cp >= r.first && cp <= r.last) return true;
  return false;
}

bool isCombining(char32_t cp) {
  return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF) ||
         (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F);
}

size_t widthOf(const Decoded& d) {
  // An invalid byte counts as one column.
  if (!d.valid) return 1;
  if (isCombining(d.codePoint)) return 0;
  return isWide(d.codePoint) ? 2 : 1;
}

std::string escaped(const char* format, unsigned value) {
  char text[16];
  std::snprintf(text, sizeof(text), format, value);
  return text;
}

constexpr char kEllipsis[] = "\xE2\x80\xA6";  // "…", one column

}  // namespace

std::string terminalSafe(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    const Decoded d = decodeAt(utf8, at);
    if (!d.valid || isC0OrDel(d.codePoint)) {
      // C0 and DEL are always one byte, so escaping utf8[at] covers both them and invalid bytes,
      // e.g. ESC becomes "\x1B".
      out += escaped("\\x%02X", static_cast<unsigned char>(utf8[at]));
    } else if (isInvisibleControl(d.codePoint)) {
      out += escaped("\\u%04X", static_cast<unsigned>(d.codePoint));
    } else {
      out.append(utf8, at, d.length);
    }
    at += d.length;
  }
  return out;
}

size_t displayWidth(const std::string& utf8) {
  size_t width = 0;
  for (size_t at = 0; at < utf8.size();) {
    const Decoded d = decodeAt(utf8, at);
    width += widthOf(d);
    at += d.length;
  }
  return width;
}

std::string cutToWidth(const std::string& utf8, size_t columns) {
  size_t width = 0;
  size_t at = 0;
  while (at < utf8.size()) {
    const Decoded d = decodeAt(utf8, at);
    // Stops before the first character that would overflow, e.g. "ab中" in 3 columns gives "ab".
    // Zero-width marks after the last fitting character are still kept.
    if (width + widthOf(d) > columns) break;
    width += widthOf(d);
    at += d.length;
  }
  return utf8.substr(0, at);
}

std::string keepEndInWidth(const std::string& utf8, size_t columns) {
  if (displayWidth(utf8) <= columns) return utf8;
  if (columns == 0) return {};
  // Walk from the start, dropping characters until the rest fits beside "…".
  size_t rest = displayWidth(utf8);
  size_t at = 0;
  // One column is held back for the ellipsis, e.g. "/dev/ttyUSB0" (12 columns) in 6 drops
  // "/dev/tt" and returns "…yUSB0"; with 1 column only "…" is left.
  while (at < utf8.size() && rest > columns - 1) {
    const Decoded d = decodeAt(utf8, at);
    rest -= widthOf(d);
    at += d.length;
  }
  // Combining marks of the first kept character go with it.
  while (at < utf8.size()) {
    const Decoded d = decodeAt(utf8, at);
    if (widthOf(d) != 0) break;
    at += d.length;
  }
  return kEllipsis + utf8.substr(at);
}

std::string padRight(const std::string& utf8, size_t columns) {
  const size_t width = displayWidth(utf8);
  // Text already at or past the width is returned uncut.
  return width >= columns ? utf8 : utf8 + std::string(columns - width, ' ');
}

std::string padLeft(const std::string& utf8, size_t columns) {
  const size_t width = displayWidth(utf8);
  return width >= columns ? utf8 : std::string(columns - width, ' ') + utf8;
}

std::string oneLine(const std::string& utf8) {
  std::string line;
  for (char c : utf8) {
    if (c == '\r') continue;
    // A line end adds a blank only after some text that does not already end in one, e.g.
    // "a\r\n\r\nb" gives "a b", and line ends at the start vanish.
    if (c == '\n') {
      if (!line.empty() && line.back() != ' ') line += ' ';
      continue;
    }
    line += c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace veltrin::mubtool
