// The seal: lower-case MD5 hex of the body in the last 32 bytes of the content.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "package/md5.h"
#include "package/seal.h"

namespace veltrin {
namespace {

Bytes withSeal(const std::string& body, std::string seal) {
  Bytes content = toBytes(body);
  content.insert(content.end(), seal.begin(), seal.end());
  return content;
}

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
  return text;
}

TEST(Seal, PassesOnlyForTheExactLowerCaseDigest) {
  const std::string body("id=5\r\ndata=00\0tail", 18);  // the seal covers bytes after a zero too
  const std::string digest = md5Hex(reinterpret_cast<const uint8_t*>(body.data()), body.size());
  const std::string digestWithoutTail = md5Hex(reinterpret_cast<const uint8_t*>(body.data()), 13);
  std::string flipped = digest;
  flipped[31] = flipped[31] == '0' ? '1' : '0';
  std::string zeroInside = digest;
  zeroInside[10] = '\0';

  struct Case {
    const char* what;
    Bytes content;
    bool passes;
  } const cases[] = {
      {"lower-case digest", withSeal(body, digest), true},
      {"upper-case digest", withSeal(body, upper(digest)), false},
      {"one digit differs", withSeal(body, flipped), false},
      {"digest of the text before the zero only", withSeal(body, digestWithoutTail), false},
      {"zero byte inside the stored seal", withSeal(body, zeroInside), false},
      {"31 bytes", Bytes(31, 'a'), false},
      {"empty", Bytes{}, false},
  };
  for (const Case& c : cases) {
    const SealResult r = testSeal(c.content);
    EXPECT_EQ(r.passed, c.passes) << c.what;
    if (c.passes) {
      EXPECT_EQ(r.bodySize, body.size()) << c.what;
    }
  }
}

TEST(Seal, ThirtyTwoBytesOfTheEmptyDigestSealAnEmptyBody) {
  const SealResult r = testSeal(toBytes("d41d8cd98f00b204e9800998ecf8427e"));
  EXPECT_TRUE(r.passed);
  EXPECT_EQ(r.bodySize, 0u);
}

TEST(Seal, SealBodyAppendsWhatTestSealAccepts) {
  const Bytes body = toBytes("Firmware=中文");
  const Bytes content = sealBody(body);
  ASSERT_EQ(content.size(), body.size() + 32);
  EXPECT_TRUE(std::equal(body.begin(), body.end(), content.begin()));
  EXPECT_TRUE(testSeal(content).passed);
}

}  // namespace
}  // namespace veltrin
