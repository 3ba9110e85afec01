/*
 * Converts bytes to and from Base64 text, three bytes to four characters. The encoder pads a short
 * last group with '='. The decoder accepts only the exact text the encoder would produce for some
 * input and refuses anything else as a whole.
 */
#include "package/base64.h"

namespace veltrin {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int digitValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string base64Encode(const uint8_t* data, size_t size) {
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  for (size_t n = 0; n < size; n += 3) {
    const size_t left = size - n;
    // A short last group fills its missing bytes with zero. For example, "Ma" gives group
    // 0x4D6100, whose digits 19, 22, 4 and 0 become "TWE" and then one '='.
    const uint32_t group = (uint32_t{data[n]} << 16) | (left > 1 ? uint32_t{data[n + 1]} << 8 : 0) |
                           (left > 2 ? uint32_t{data[n + 2]} : 0);
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
    out += left > 2 ? kAlphabet[group & 63] : '=';
  }
  return out;
}

std::optional<Bytes> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  for (size_t n = 0; n < text.size(); n += 4) {
    const bool last = n + 4 == text.size();
    // Padding is read only in the last group, so an '=' anywhere earlier fails below as a
    // non-digit.
    const size_t padding = last ? (text[n + 3] == '=' ? (text[n + 2] == '=' ? 2 : 1) : 0) : 0;
    uint32_t group = 0;
    for (size_t k = 0; k < 4; ++k) {
      if (k >= 4 - padding) {
        group <<= 6;
        continue;
      }
      const int value = digitValue(text[n + k]);
      if (value < 0) return std::nullopt;
      group = (group << 6) | static_cast<uint32_t>(value);
    }
    // The bits that padding leaves over must be zero, so one text means one value.
    if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0)) return std::nullopt;
    out.push_back(static_cast<uint8_t>(group >> 16));
    if (padding < 2) out.push_back(static_cast<uint8_t>(group >> 8));
    if (padding < 1) out.push_back(static_cast<uint8_t>(group));
  }
  return out;
}

}  // namespace veltrin
