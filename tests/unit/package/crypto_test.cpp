// MD5 against RFC 1321's test suite, RC4 against RFC 6229, and the package key bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "package/md5.h"
#include "package/package_key.h"
#include "package/rc4.h"

namespace veltrin {
namespace {

// Passing size() hashes every byte of the string, including the zero bytes of the padding test,
// instead of stopping at the first terminator.
std::string md5Of(const std::string& text) {
  return md5Hex(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(Md5, Rfc1321TestSuite) {
  struct Case {
    const char* input;
    const char* digest;
  } const cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // Digests are compared as text, so md5Hex must give lowercase hex with no separators.
  for (const Case& c : cases) EXPECT_EQ(md5Of(c.input), c.digest) << '"' << c.input << '"';
}

TEST(Md5, PaddingBoundariesAndZeroBytes) {
  // 55, 56 and 64 bytes straddle the one-block / two-block padding edge.
  EXPECT_EQ(md5Of(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
  // 55 bytes + the 0x80 marker + 8 length bytes = 64 fits one block; 56 gives 65, so padding
  // spills into a second block; 64 fills a block and needs a whole padding block after it.
  EXPECT_EQ(md5Of(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
  EXPECT_EQ(md5Of(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
  // Zero bytes are data like any other.
  EXPECT_EQ(md5Of(std::string(3, '\0')), "693e9af84d3dfcc71e640e005bdc5e2e");
}

TEST(Rc4, Rfc6229FortyBitKey) {
  const std::string key("\x01\x02\x03\x04\x05", 5);
  Bytes stream(272, 0);  // enciphering zeros yields the key stream
  // The buffer is 272 bytes so the last case, offset 256, still has its 16 bytes to compare.
  rc4InPlace(stream.data(), stream.size(), key);
  struct Case {
    size_t offset;
    uint8_t bytes[16];
  } const cases[] = {
      {0, {0xb2, 0x39, 0x63, 0x05, 0xf0, 0x3d, 0xc0, 0x27, 0xcc, 0xc3, 0x52, 0x4a, 0x0a, 0x11, 0x18, 0xa8}},
      {16, {0x69, 0x82, 0x94, 0x4f, 0x18, 0xfc, 0x82, 0xd5, 0x89, 0xc4, 0x03, 0xa4, 0x7a, 0x0d, 0x09, 0x19}},
      {240, {0x28, 0xcb, 0x11, 0x32, 0xc9, 0x6c, 0xe2, 0x86, 0x42, 0x1d, 0xca, 0xad, 0xb8, 0xb6, 0x9e, 0xae}},
      {256, {0x1c, 0xfc, 0xf6, 0x2b, 0x03, 0xed, 0xdb, 0x64, 0x1d, 0x77, 0xdf, 0xcf, 0x7f, 0x8d, 0x8c, 0x93}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(0, std::memcmp(stream.data() + c.offset, c.bytes, 16)) << "offset " << c.offset;
  }
}

TEST(Rc4, IsItsOwnInverseWithAFreshStatePerCall) {
  const std::string key = packageKey();
  const Bytes plain = toBytes("id=5\r\nISPVer=1");
  // rc4 returns a new buffer rather than changing plain; XOR with the same key stream undoes
  // itself, so two passes give plain back.
  const Bytes once = rc4(plain, key);
  EXPECT_NE(once, plain);
  EXPECT_EQ(rc4(once, key), plain);
  EXPECT_EQ(rc4(plain, key), once) << "no state may carry over between calls";
  // Empty input gives empty output rather than failing.
  EXPECT_TRUE(rc4(Bytes{}, key).empty());
}

TEST(PackageKey, IsTheTwentyGbkBytesBesideTheCompanyCode) {
  const std::string key = packageKey();
  const uint8_t expected[] = {0xc7, 0xe0, 0xca, 0xaf, 0xd2, 0xc7, 0xb1, 0xed, 0x26, 0x33,
                              0x30, 0x37, 0x32, 0x36, 0x34, 0x40, 0xd4, 0xbf, 0xb3, 0xd7};
  // The size is checked first, and ASSERT stops the test on a mismatch, so the memcmp below never
  // reads past the key.
  ASSERT_EQ(key.size(), sizeof(expected));
  EXPECT_EQ(0, std::memcmp(key.data(), expected, sizeof(expected)));
  EXPECT_STREQ(kCompanyCode, "QMRX");
}

}  // namespace
}  // namespace veltrin
