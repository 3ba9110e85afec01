#pragma once
// Container (8-byte header + zlib stream) to content. Empty result = failure.
#include "core/bytes.h"

namespace veltrin {

// Succeeds only when the magic matches, 2 x L (32-bit signed) is positive, and
// the zlib stream ends within 2 x L output bytes. Output space grows as
// inflation proceeds, so a small file stating a huge L costs little memory.
Bytes unpack(const Bytes& container);

}  // namespace veltrin
