/*
 * Wraps UTF-8 bytes in quotes as a JSON string literal, escaping quote, backslash and control
 * bytes, and copies every other byte, multi-byte sequences included, as it is.
 */
#include "tools/json_text.h"

namespace veltrin::mubtool {

std::string jsonString(const std::string& utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char ch : utf8) {
    // Unsigned, so bytes from 0x80 up are not negative and skip the control branch below.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0x0F];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace veltrin::mubtool
