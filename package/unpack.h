#pragma once
// Container (8-byte header + zlib stream) to content. Empty result = failure.
#include <cstddef>

#include "core/bytes.h"
#include "package/package_format.h"

namespace veltrin {

// Succeeds only when the magic matches, 2 x L (32-bit signed) is positive, and
// the zlib stream ends within min(2 x L, maxContent) output bytes. Memory
// grows with what the stream really inflates, never with what L states, so a
// small file stating a huge L or inflating without end costs at most about
// maxContent. A failed allocation is a failed unpack.
Bytes unpack(const Bytes& container, size_t maxContent = kMaxContentSize);

}  // namespace veltrin
