#pragma once
// The seal: the last 32 bytes of the content hold the lower-case MD5 hex of
// the body (everything before them).
#include <cstddef>

#include "core/bytes.h"

namespace veltrin {

struct SealResult {
  bool passed = false;
  size_t bodySize = 0;  // the body is content[0, bodySize)
};

SealResult testSeal(const Bytes& content);

// Content = body followed by its seal.
Bytes sealBody(const Bytes& body);

}  // namespace veltrin
