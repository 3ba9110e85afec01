// Frame layout, checksum and the four acceptance tests.
#include "link/frame.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrin {
namespace {

// `name` labels each case in the failure output.
struct ChecksumCase {
  const char* name;
  Bytes block;
  uint16_t expected;
};

TEST(FrameChecksum, SumsBytesModulo65536) {
  // abc is 0x61+0x62+0x63 = 0x126; 256 times 0xFF is 0xFF00; 258 times 0xFF is 65790, which wraps
  // to 0xFE; 0x80+0x80 gives 0x100 only if bytes are read unsigned.
  const ChecksumCase cases[] = {
      {"empty", {}, 0x0000},
      {"abc", toBytes("abc"), 0x0126},
      {"256 x FF", Bytes(256, 0xFF), 0xFF00},
      {"258 x FF wraps", Bytes(258, 0xFF), 0x00FE},
      {"bytes read unsigned", {0x80, 0x80}, 0x0100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(frameChecksum(c.block), c.expected) << c.name;
  }
}

TEST(BuildFrame, LaysOutHeaderPayloadAndChecksumHighFirst) {
  // An empty payload still gets the header, length 0 and a zero checksum, five bytes in all.
  EXPECT_EQ(buildFrame({}), (Bytes{0x01, 0xA5, 0x00, 0x00, 0x00}));
  EXPECT_EQ(buildFrame(toBytes("abc")), (Bytes{0x01, 0xA5, 0x03, 'a', 'b', 'c', 0x01, 0x26}));

  // 255 bytes is the longest payload; the checksum still covers only the payload.
  const Bytes big(255, 0xFF);
  const Bytes frame = buildFrame(big);
  ASSERT_EQ(frame.size(), 260u);
  EXPECT_EQ(frame[2], 0xFF);
  EXPECT_EQ(frame[258], 0xFE);  // 255 x 0xFF = 0xFE01
  EXPECT_EQ(frame[259], 0x01);
}

TEST(BuildFrame, GbkTextRoundTripsThroughAcceptFrame) {
  const Bytes payload = toBytes("点钞机V2.1");  // GBK bytes, high bit set
  // The payload bytes have the high bit set, so the round trip fails if either side treats a byte
  // as signed.
  const auto accepted = acceptFrame(buildFrame(payload));
  ASSERT_TRUE(accepted.has_value());
  EXPECT_EQ(*accepted, payload);
}

struct RejectCase {
  const char* name;
  Bytes frame;
};

TEST(AcceptFrame, RejectsEveryBrokenFrame) {
  // Each broken frame below changes one thing in this eight-byte good frame.
  const Bytes good = buildFrame(toBytes("abc"));
  Bytes wrongMark = good;
  wrongMark[1] = 0xA6;
  Bytes firstByte02 = good;
  firstByte02[0] = 0x02;
  Bytes lengthOneMore = good;
  lengthOneMore[2] = 4;
  Bytes lengthOneLess = good;
  lengthOneLess[2] = 2;
  Bytes swappedChecksum = good;
  // Bytes 6 and 7 hold 0x01 and 0x26; swapping them puts the checksum low byte first.
  std::swap(swappedChecksum[6], swappedChecksum[7]);
  Bytes payloadChanged = good;
  // Index 4 is 'b'; changing it alters the sum, so the stored checksum no longer matches.
  payloadChanged[4] = 'x';
  Bytes trailingByte = good;
  trailingByte.push_back(0x00);

  const RejectCase cases[] = {
      {"nothing", {}},
      {"one byte", {0x01}},
      {"header only", {0x01, 0xA5}},
      {"shorter than 5", {0x01, 0xA5, 0x00, 0x00}},
      {"starts 01 A6", wrongMark},
      {"first byte 02", firstByte02},
      {"L one more than payload", lengthOneMore},
      {"L one less than payload", lengthOneLess},
      {"checksum low byte first", swappedChecksum},
      {"payload does not match checksum", payloadChanged},
      {"extra byte at the end", trailingByte},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(acceptFrame(c.frame).has_value()) << c.name;
  }
}

TEST(AcceptFrame, AcceptsEmptyPayloadAndKeepsZeroBytes) {
  const auto empty = acceptFrame({0x01, 0xA5, 0x00, 0x00, 0x00});
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());

  // A zero inside the payload survives acceptFrame; only textUpToZero stops there.
  const Bytes withZero = {'A', 0x00, 'B'};
  const auto accepted = acceptFrame(buildFrame(withZero));
  ASSERT_TRUE(accepted.has_value());
  EXPECT_EQ(*accepted, withZero);
  EXPECT_EQ(textUpToZero(*accepted), "A");
}

}  // namespace
}  // namespace veltrin
