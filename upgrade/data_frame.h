#pragma once
// The 133-byte data frame: 01, block number, its complement, 128 firmware
// bytes, then the 16-bit byte sum of those 128 bytes, high byte first.
#include <cstddef>
#include <cstdint>

#include "core/bytes.h"

namespace veltrin {

// Whole 128-byte blocks needed for `imageSize` bytes.
size_t dataBlockCount(size_t imageSize);

// The frame for block `blockIndex` of `image`; bytes past the image's end
// are 0xFF, as in erased flash.
Bytes buildDataFrame(const Bytes& image, size_t blockIndex, uint8_t blockNumber);

}  // namespace veltrin
