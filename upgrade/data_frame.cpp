/*
 * Builds one data frame per 128-byte image block, padding a short last block with 0xFF.
 */
#include "upgrade/data_frame.h"

#include <algorithm>

#include "link/frame.h"
#include "upgrade/loader_codes.h"
#include "upgrade/run_limits.h"
#include "upgrade/upgrade_texts.h"

namespace veltrin {

using namespace upgrade_codes;

// Rounds up: 300 bytes need (300 + 127) / 128 = 3 blocks.
size_t dataBlockCount(size_t imageSize) { return (imageSize + kBlockSize - 1) / kBlockSize; }

Bytes buildDataFrame(const Bytes& image, size_t blockIndex, uint8_t blockNumber) {
  Bytes frame(kDataFrameSize, kErasedByte);
  frame[0] = kDataFrameStart;
  frame[1] = blockNumber;
  // Block number 5 gives 0xFA as its complement.
  frame[2] = static_cast<uint8_t>(0xFF - blockNumber);
  const size_t offset = blockIndex * kBlockSize;
  if (offset < image.size()) {
    const size_t count = std::min(kBlockSize, image.size() - offset);
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(offset), count, frame.begin() + 3);
  }
  // The checksum covers all 128 data bytes, padding included.
  const uint16_t sum = frameChecksum(frame.data() + 3, kBlockSize);
  frame[3 + kBlockSize] = static_cast<uint8_t>(sum >> 8);
  frame[4 + kBlockSize] = static_cast<uint8_t>(sum & 0xFF);
  return frame;
}

}  // namespace veltrin
