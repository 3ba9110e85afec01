#pragma once
// One fuzz target: libFuzzer's entry point, also driven by the corpus replay
// program. A broken invariant ends the process with a message.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace veltrin::fuzz {

inline void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace veltrin::fuzz
