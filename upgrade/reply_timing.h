#pragma once
// When a reply can answer the frame just written, and how long replies took.
//
// Behind a USB adapter a write returns before its bytes are on the line, and
// replies reach the program in batches at the adapter's latency timer: a
// reply code may be the copy of an earlier reply or a stray byte. A reply
// cannot come before the frame it answers is through the line (counting the
// bytes still queued ahead of it), so a code seen earlier answers nothing
// the program asked: the machine's replies can then no longer be matched to
// frames. The delays of the replies taken set how long the line must stay
// quiet before the end marker.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace veltrin {

class ReplyTiming {
 public:
  explicit ReplyTiming(uint32_t bitsPerSecond);

  // `size` bytes written from `startUs`: they are through the line once
  // those queued ahead are.
  void written(size_t size, uint64_t startUs);
  // Whether a reply code seen at `atUs` can answer the frame written last.
  bool canAnswerLastFrame(uint64_t atUs) const;
  // The reply to the frame written last was seen at `atUs`.
  void replied(uint64_t atUs);

  // Median over the frames of (reply time - write time - frame line time).
  std::optional<double> medianDelayMs() const;
  // How long the line must stay silent before the end marker: longer than an
  // adapter's latency plus the longest reply delay of this run.
  uint64_t quietBeforeEndUs() const;
  uint64_t byteTimeUs() const { return byteTimeUs_; }

 private:
  uint64_t byteTimeUs_;
  uint64_t lineFreeUs_ = 0;
  uint64_t lastThroughUs_ = 0;
  uint64_t longestDelayUs_ = 0;
  std::vector<uint32_t> delaysUs_;  // one per frame: bounded by the image
};

}  // namespace veltrin
