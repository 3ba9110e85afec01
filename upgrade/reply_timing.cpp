/*
 * Tracks when written bytes clear the line: each written call sets the time replies are measured
 * from, and replied records each delay for the median and the end quiet time.
 */
#include "upgrade/reply_timing.h"

#include <algorithm>

#include "upgrade/run_limits.h"

namespace veltrin {

using namespace upgrade_limits;

ReplyTiming::ReplyTiming(uint32_t bitsPerSecond)
    : byteTimeUs_((uint64_t{kBitsPerByte} * 1'000'000u + bitsPerSecond - 1) / std::max<uint32_t>(bitsPerSecond, 1)) {}

void ReplyTiming::written(size_t size, uint64_t startUs) {
  lineFreeUs_ = std::max(lineFreeUs_, startUs) + size * byteTimeUs_;
  lastThroughUs_ = lineFreeUs_;
}

bool ReplyTiming::canAnswerLastFrame(uint64_t atUs) const {
  // At 87 µs per byte the room is 87 * 3 / 2 = 130 µs.
  const uint64_t roomUs = byteTimeUs_ * kReplyRoomHalfBytes / 2;
  return atUs + roomUs >= lastThroughUs_;
}

void ReplyTiming::replied(uint64_t atUs) {
  // A reply seen early but within the room counts as zero delay.
  const uint64_t delay = atUs > lastThroughUs_ ? atUs - lastThroughUs_ : 0;
  longestDelayUs_ = std::max(longestDelayUs_, delay);
  delaysUs_.push_back(static_cast<uint32_t>(std::min<uint64_t>(delay, UINT32_MAX)));
}

std::optional<double> ReplyTiming::medianDelayMs() const {
  if (delaysUs_.empty()) return std::nullopt;
  std::vector<uint32_t> sorted = delaysUs_;
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
  std::nth_element(sorted.begin(), middle, sorted.end());
  double median = *middle;
  // For an even count, the largest value below the middle is the lower median.
  if (sorted.size() % 2 == 0) median = (median + *std::max_element(sorted.begin(), middle)) / 2.0;
  return median / 1000.0;
}

uint64_t ReplyTiming::quietBeforeEndUs() const {
  const uint64_t owed = uint64_t{kAdapterLatencyAllowanceMs} * 1000 + kQuietDelayFactor * longestDelayUs_;
  return std::max<uint64_t>(uint64_t{kMinQuietBeforeEndMs} * 1000, owed) + 2 * byteTimeUs_;
}

}  // namespace veltrin
