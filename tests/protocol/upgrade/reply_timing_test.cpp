// When a reply can answer the frame just written, the run's reply latency,
// and the quiet wanted before the end marker.
#include <gtest/gtest.h>

#include "upgrade/reply_timing.h"

namespace veltrin {
namespace {

constexpr uint64_t kByteUs = 87;  // 10 bits at 115200, rounded up
constexpr uint64_t kFrameUs = 133 * kByteUs;

TEST(ReplyTiming, AReplyCannotComeBeforeItsFrameIsThroughTheLine) {
  ReplyTiming timing(115200);
  ASSERT_EQ(timing.byteTimeUs(), kByteUs);
  timing.written(133, 1000);
  const uint64_t through = 1000 + kFrameUs;
  const uint64_t earliest = through - kByteUs * 3 / 2;  // 1.5 byte times of room
  EXPECT_FALSE(timing.canAnswerLastFrame(earliest - 1));
  EXPECT_TRUE(timing.canAnswerLastFrame(earliest));
  // A frame written while the one before is still queued waits behind it.
  timing.written(133, 1000 + kFrameUs / 2);
  EXPECT_FALSE(timing.canAnswerLastFrame(through + kFrameUs - kByteUs * 2));
  EXPECT_TRUE(timing.canAnswerLastFrame(through + kFrameUs));
}

TEST(ReplyTiming, TheLatencyIsTheMedianDelayBeyondTheFramesLineTime) {
  ReplyTiming timing(115200);
  EXPECT_FALSE(timing.medianDelayMs().has_value()) << "no frame answered";
  uint64_t start = 0;
  for (uint64_t delayUs : {1000u, 4000u, 2000u, 16000u}) {
    timing.written(133, start);
    timing.replied(start + kFrameUs + delayUs);
    start += kFrameUs + delayUs + 50;
  }
  ASSERT_TRUE(timing.medianDelayMs().has_value());
  EXPECT_DOUBLE_EQ(*timing.medianDelayMs(), 3.0);  // between 2 and 4 ms
  timing.written(133, start);
  timing.replied(start + kFrameUs + 3000);
  EXPECT_DOUBLE_EQ(*timing.medianDelayMs(), 3.0);
}

TEST(ReplyTiming, TheQuietBeforeTheEndOutlastsTheLongestReply) {
  ReplyTiming quick(115200);
  quick.written(133, 0);
  quick.replied(kFrameUs + 100);
  EXPECT_EQ(quick.quietBeforeEndUs(), 100'000 + 2 * kByteUs) << "never less than a tenth of a second";
  ReplyTiming slow(115200);
  slow.written(133, 0);
  slow.replied(kFrameUs + 300'000);
  EXPECT_EQ(slow.quietBeforeEndUs(), 16'000 + 2 * 300'000 + 2 * kByteUs);
}

}  // namespace
}  // namespace veltrin
