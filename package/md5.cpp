/*
 * Computes MD5 over a whole buffer in one call. Whole 64-byte blocks are compressed straight from
 * the input. The leftover bytes go into a tail with the padding and bit length, making one or two
 * more blocks. The four state words are then written out little-endian as the digest, which md5Hex
 * turns into lower-case hex.
 */
#include "package/md5.h"

#include <cstring>

namespace veltrin {
namespace {

inline uint32_t rotl(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

// Words are read little-endian byte by byte, so the result depends neither on the host's byte
// order nor on the block's alignment.
inline uint32_t load32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The macro expands to two bare statements, so it is only written as a statement of its own, with
// no semicolon after it.
#define MD5_STEP(f, a, b, c, d, x, t, s) \
  a += f(b, c, d) + (x) + (t);           \
  a = rotl(a, s) + b;

// fF takes y's bits where x is 1 and z's where x is 0. fG takes x's bits where z is 1 and y's
// where z is 0. Both use one operation fewer than the and-or form.
inline uint32_t fF(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
inline uint32_t fG(uint32_t x, uint32_t y, uint32_t z) { return y ^ (z & (x ^ y)); }
inline uint32_t fH(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t fI(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// Mixes one 64-byte block into the state. Each of four rounds of sixteen steps rotates the roles
// of a, b, c and d and reads the words in its own order. The result is added to the state rather
// than replacing it, which chains each block to the next.
void compress(uint32_t st[4], const uint8_t* block) {
  uint32_t x[16];
  for (int n = 0; n < 16; ++n) x[n] = load32(block + 4 * n);
  uint32_t a = st[0], b = st[1], c = st[2], d = st[3];

  MD5_STEP(fF, a, b, c, d, x[0], 0xd76aa478, 7)
  MD5_STEP(fF, d, a, b, c, x[1], 0xe8c7b756, 12)
  MD5_STEP(fF, c, d, a, b, x[2], 0x242070db, 17)
  MD5_STEP(fF, b, c, d, a, x[3], 0xc1bdceee, 22)
  MD5_STEP(fF, a, b, c, d, x[4], 0xf57c0faf, 7)
  MD5_STEP(fF, d, a, b, c, x[5], 0x4787c62a, 12)
  MD5_STEP(fF, c, d, a, b, x[6], 0xa8304613, 17)
  MD5_STEP(fF, b, c, d, a, x[7], 0xfd469501, 22)
  MD5_STEP(fF, a, b, c, d, x[8], 0x698098d8, 7)
  MD5_STEP(fF, d, a, b, c, x[9], 0x8b44f7af, 12)
  MD5_STEP(fF, c, d, a, b, x[10], 0xffff5bb1, 17)
  MD5_STEP(fF, b, c, d, a, x[11], 0x895cd7be, 22)
  MD5_STEP(fF, a, b, c, d, x[12], 0x6b901122, 7)
  MD5_STEP(fF, d, a, b, c, x[13], 0xfd987193, 12)
  MD5_STEP(fF, c, d, a, b, x[14], 0xa679438e, 17)
  MD5_STEP(fF, b, c, d, a, x[15], 0x49b40821, 22)

  MD5_STEP(fG, a, b, c, d, x[1], 0xf61e2562, 5)
  MD5_STEP(fG, d, a, b, c, x[6], 0xc040b340, 9)
  MD5_STEP(fG, c, d, a, b, x[11], 0x265e5a51, 14)
  MD5_STEP(fG, b, c, d, a, x[0], 0xe9b6c7aa, 20)
  MD5_STEP(fG, a, b, c, d, x[5], 0xd62f105d, 5)
  MD5_STEP(fG, d, a, b, c, x[10], 0x02441453, 9)
  MD5_STEP(fG, c, d, a, b, x[15], 0xd8a1e681, 14)
  MD5_STEP(fG, b, c, d, a, x[4], 0xe7d3fbc8, 20)
  MD5_STEP(fG, a, b, c, d, x[9], 0x21e1cde6, 5)
  MD5_STEP(fG, d, a, b, c, x[14], 0xc33707d6, 9)
  MD5_STEP(fG, c, d, a, b, x[3], 0xf4d50d87, 14)
  MD5_STEP(fG, b, c, d, a, x[8], 0x455a14ed, 20)
  MD5_STEP(fG, a, b, c, d, x[13], 0xa9e3e905, 5)
  MD5_STEP(fG, d, a, b, c, x[2], 0xfcefa3f8, 9)
  MD5_STEP(fG, c, d, a, b, x[7], 0x676f02d9, 14)
  MD5_STEP(fG, b, c, d, a, x[12], 0x8d2a4c8a, 20)

  MD5_STEP(fH, a, b, c, d, x[5], 0xfffa3942, 4)
  MD5_STEP(fH, d, a, b, c, x[8], 0x8771f681, 11)
  MD5_STEP(fH, c, d, a, b, x[11], 0x6d9d6122, 16)
  MD5_STEP(fH, b, c, d, a, x[14], 0xfde5380c, 23)
  MD5_STEP(fH, a, b, c, d, x[1], 0xa4beea44, 4)
  MD5_STEP(fH, d, a, b, c, x[4], 0x4bdecfa9, 11)
  MD5_STEP(fH, c, d, a, b, x[7], 0xf6bb4b60, 16)
  MD5_STEP(fH, b, c, d, a, x[10], 0xbebfbc70, 23)
  MD5_STEP(fH, a, b, c, d, x[13], 0x289b7ec6, 4)
  MD5_STEP(fH, d, a, b, c, x[0], 0xeaa127fa, 11)
  MD5_STEP(fH, c, d, a, b, x[3], 0xd4ef3085, 16)
  MD5_STEP(fH, b, c, d, a, x[6], 0x04881d05, 23)
  MD5_STEP(fH, a, b, c, d, x[9], 0xd9d4d039, 4)
  MD5_STEP(fH, d, a, b, c, x[12], 0xe6db99e5, 11)
  MD5_STEP(fH, c, d, a, b, x[15], 0x1fa27cf8, 16)
  MD5_STEP(fH, b, c, d, a, x[2], 0xc4ac5665, 23)

  MD5_STEP(fI, a, b, c, d, x[0], 0xf4292244, 6)
  MD5_STEP(fI, d, a, b, c, x[7], 0x432aff97, 10)
  MD5_STEP(fI, c, d, a, b, x[14], 0xab9423a7, 15)
  MD5_STEP(fI, b, c, d, a, x[5], 0xfc93a039, 21)
  MD5_STEP(fI, a, b, c, d, x[12], 0x655b59c3, 6)
  MD5_STEP(fI, d, a, b, c, x[3], 0x8f0ccc92, 10)
  MD5_STEP(fI, c, d, a, b, x[10], 0xffeff47d, 15)
  MD5_STEP(fI, b, c, d, a, x[1], 0x85845dd1, 21)
  MD5_STEP(fI, a, b, c, d, x[8], 0x6fa87e4f, 6)
  MD5_STEP(fI, d, a, b, c, x[15], 0xfe2ce6e0, 10)
  MD5_STEP(fI, c, d, a, b, x[6], 0xa3014314, 15)
  MD5_STEP(fI, b, c, d, a, x[13], 0x4e0811a1, 21)
  MD5_STEP(fI, a, b, c, d, x[4], 0xf7537e82, 6)
  MD5_STEP(fI, d, a, b, c, x[11], 0xbd3af235, 10)
  MD5_STEP(fI, c, d, a, b, x[2], 0x2ad7d2bb, 15)
  MD5_STEP(fI, b, c, d, a, x[9], 0xeb86d391, 21)

  st[0] += a;
  st[1] += b;
  st[2] += c;
  st[3] += d;
}

#undef MD5_STEP

}  // namespace

Md5Digest md5(const uint8_t* data, size_t size) {
  uint32_t st[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  size_t whole = size / 64 * 64;
  for (size_t off = 0; off < whole; off += 64) compress(st, data + off);

  // Padding: 0x80, zeros, then the bit length (little-endian), to a multiple of 64 bytes.
  uint8_t tail[128] = {};
  // The tail holds the 0 to 63 leftover bytes, then 0x80. A second block is needed when fewer than
  // eight bytes remain after that for the length. Size 55 puts 0x80 at 55 and the length at 56-63,
  // one block. Size 60 puts 0x80 at 60, so the length goes to 120-127 and both halves are
  // compressed.
  const size_t rest = size - whole;
  if (rest > 0) std::memcpy(tail, data + whole, rest);
  tail[rest] = 0x80;
  const size_t tailSize = rest < 56 ? 64 : 128;
  const uint64_t bits = static_cast<uint64_t>(size) * 8;
  for (int n = 0; n < 8; ++n) tail[tailSize - 8 + n] = static_cast<uint8_t>(bits >> (8 * n));
  compress(st, tail);
  if (tailSize == 128) compress(st, tail + 64);

  Md5Digest digest{};
  // Byte n comes from word n / 4, lowest byte first. For example, byte 5 is bits 8-15 of st[1].
  for (int n = 0; n < 16; ++n) digest[n] = static_cast<uint8_t>(st[n / 4] >> (8 * (n % 4)));
  return digest;
}

std::string md5Hex(const uint8_t* data, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const Md5Digest digest = md5(data, size);
  std::string hex(32, '0');
  for (size_t n = 0; n < digest.size(); ++n) {
    hex[2 * n] = kDigits[digest[n] >> 4];
    hex[2 * n + 1] = kDigits[digest[n] & 0x0F];
  }
  return hex;
}

}  // namespace veltrin
