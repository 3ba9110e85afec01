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

// The decoding rule written out byte by byte, to check the word-at-a-time path
// against on long texts that mix plain pairs and double-byte characters.
Bytes referenceDecode(const std::string& text) {
  std::string upper = text;
  for (size_t n = 0; n < upper.size(); ++n) {
    const auto c = static_cast<uint8_t>(upper[n]);
    if (c >= 0x80) {
      ++n;  // the second byte of a double-byte character stays as it is
    } else if (c >= 'a' && c <= 'z') {
      upper[n] = static_cast<char>(c - 32);
    }
  }
  auto digit = [](char ch) -> uint8_t {
    if (ch >= '0' && ch <= '9') return static_cast<uint8_t>(ch - '0');
    if (ch >= 'A' && ch <= 'F') return static_cast<uint8_t>(ch - 'A' + 10);
    return 0;
  };
  Bytes out(upper.size() / 2);
  for (size_t k = 0; k < out.size(); ++k) out[k] = static_cast<uint8_t>(digit(upper[2 * k]) << 4 | digit(upper[2 * k + 1]));
  return out;
}

TEST(Hex, LongMixedTextsMatchTheByteByByteRule) {
  const std::string pool = std::string("0123456789abcdefABCDEFxG =") + "\x81\xd6\xfe";
  uint32_t x = 12345;
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const size_t length = 1 + round * 7 % 300;
    for (size_t n = 0; n < length; ++n) {
      x = x * 1103515245u + 12345u;
      // Mostly plain hexadecimal, with an odd double-byte character now and then.
      const uint32_t pick = (x >> 16) % 100;
      text += pick < 95 ? pool[pick % 26] : pool[26 + pick % 3];
    }
    const Bytes exact(text.begin(), text.end());
    EXPECT_EQ(decodeHex(std::string_view(reinterpret_cast<const char*>(exact.data()), exact.size())),
              referenceDecode(text))
        << "round " << round;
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
