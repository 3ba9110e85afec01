#pragma once
// Test time in microseconds: nothing waits for real, everything that takes
// time moves this clock.
#include <algorithm>
#include <cstdint>

namespace veltrin::testsupport {

class VirtualClock {
 public:
  uint64_t nowUs() const { return nowUs_; }
  // Never goes back.
  void advanceTo(uint64_t us) { nowUs_ = std::max(nowUs_, us); }
  void advanceBy(uint64_t us) { nowUs_ += us; }

 private:
  uint64_t nowUs_ = 0;
};

}  // namespace veltrin::testsupport
