// Decoding of the "data=" value.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "package/hex.h"

namespace veltrin {
namespace {

TEST(Hex, Decoding) {
  struct Case {
    const char* what;
    std::string text;
    Bytes expected;
  } const cases[] = {
      {"mixed case", "0a1B", {0x0A, 0x1B}},
      {"trailing odd character ignored", "0a1", {0x0A}},
      {"one character: empty image", "F", {}},
      {"empty", "", {}},
      {"all digits", "0123456789ABCDEFabcdef", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF}},
      {"characters below G other than digits count 0", " 1-2:3", {0x01, 0x02, 0x03}},
      // Above "F" after upper-casing: counted as 0 as well (letters G-Z,
      // punctuation above F, bytes of double-byte characters).
      {"letters above F count 0", "G1zZ", {0x01, 0x00}},
      {"punctuation above F counts 0", "~1_2", {0x01, 0x02}},
      // 0x81 0x61: the second byte "a" is not upper-cased, so it is above "F".
      {"double-byte character with second byte a", "\x81" "a1a", {0x00, 0x1A}},
      // 0x81 0x41: the second byte "A" is a digit value of its own.
      {"double-byte character with second byte A", "\x81" "A", {0x0A}},
      {"second byte realigns the pairs", "1\x81" "aF", {0x10, 0x0F}},
      {"lead byte last", "AB\x81", {0xAB}},
  };
  for (const Case& c : cases) {
    const Bytes exact(c.text.begin(), c.text.end());  // no terminator to read by mistake
    EXPECT_EQ(decodeHex(std::string_view(reinterpret_cast<const char*>(exact.data()), exact.size())), c.expected)
        << c.what;
  }
}

TEST(Hex, EncodeThenDecodeEveryByte) {
  Bytes all(256);
  for (int n = 0; n < 256; ++n) all[n] = static_cast<uint8_t>(n);
  const std::string text = encodeHex(all);
  EXPECT_EQ(text.substr(0, 8), "00010203");
  EXPECT_EQ(text.substr(text.size() - 4), "FEFF");
  EXPECT_EQ(decodeHex(text), all);
}

}  // namespace
}  // namespace veltrin
