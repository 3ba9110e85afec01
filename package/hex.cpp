#include "package/hex.h"

#include <array>
#include <cstring>
#include <string>

#include "package/gbk_walk.h"

namespace veltrin {
namespace {

// Digit values of a byte that the upper-casing step reached (a-f count as A-F)
// and of the second byte of a two-byte character (left as it was, so a-f are
// above "F" and count as 0). Every other byte is 0.
struct DigitTables {
  std::array<uint8_t, 256> upper{};
  std::array<uint8_t, 256> asIs{};
};

constexpr DigitTables makeTables() {
  DigitTables t{};
  for (int c = '0'; c <= '9'; ++c) t.upper[c] = t.asIs[c] = static_cast<uint8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) t.upper[c] = t.asIs[c] = static_cast<uint8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) t.upper[c] = static_cast<uint8_t>(c - 'a' + 10);
  return t;
}
constexpr DigitTables kDigits = makeTables();

// Byte value of two ASCII characters, indexed by first | second << 7.
constexpr std::array<uint8_t, 1 << 14> makePairTable() {
  std::array<uint8_t, 1 << 14> t{};
  for (int a = 0; a < 128; ++a) {
    for (int b = 0; b < 128; ++b) t[a | b << 7] = static_cast<uint8_t>(kDigits.upper[a] << 4 | kDigits.upper[b]);
  }
  return t;
}
constexpr std::array<uint8_t, 1 << 14> kPairs = makePairTable();

constexpr uint64_t kHighBits = 0x8080808080808080ull;

inline uint8_t pair(const uint8_t* p) { return kPairs[p[0] | p[1] << 7]; }

}  // namespace

Bytes decodeHex(std::string_view text) {
  const size_t n = text.size() / 2;
  Bytes out(n);
  const auto* in = reinterpret_cast<const uint8_t*>(text.data());
  bool trail = false;  // the next byte is the second byte of a two-byte character
  for (size_t k = 0; k < n; ++k) {
    // Fast path: eight bytes without a lead byte are four plain pairs.
    while (!trail && k + 4 <= n) {
      uint64_t word;
      std::memcpy(&word, in + 2 * k, sizeof(word));
      if ((word & kHighBits) != 0) break;
      out[k] = pair(in + 2 * k);
      out[k + 1] = pair(in + 2 * k + 2);
      out[k + 2] = pair(in + 2 * k + 4);
      out[k + 3] = pair(in + 2 * k + 6);
      k += 4;
    }
    if (k == n) break;
    const uint8_t a = in[2 * k];
    const uint8_t b = in[2 * k + 1];
    const uint8_t va = trail ? kDigits.asIs[a] : kDigits.upper[a];
    const bool bIsTrail = !trail && isGbkLead(a);
    const uint8_t vb = bIsTrail ? kDigits.asIs[b] : kDigits.upper[b];
    trail = !bIsTrail && isGbkLead(b);
    out[k] = static_cast<uint8_t>(va << 4 | vb);
  }
  return out;
}

std::string encodeHex(const Bytes& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text(bytes.size() * 2, '0');
  for (size_t k = 0; k < bytes.size(); ++k) {
    text[2 * k] = kHex[bytes[k] >> 4];
    text[2 * k + 1] = kHex[bytes[k] & 0x0F];
  }
  return text;
}

}  // namespace veltrin
