#pragma once
// Bytes held through operator new: the test binary replaces the global
// allocation functions so that a test can read the peak of a single call.
#include <cstddef>

namespace veltrin::testing {

// Starts a new measurement at the bytes held right now.
void resetAllocationPeak();
// Most bytes held at once since the last reset, above what was held then.
size_t allocationPeakSinceReset();

}  // namespace veltrin::testing
