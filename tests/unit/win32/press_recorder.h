#pragma once
// Records the hotkey handler calls of a test: which thread ran each call and
// with which identifier; can hold handlers until the test releases them.
#include <windows.h>

// Not <chrono>: its "µs" suffix has no GBK form and this code compiles to GBK.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace veltrin::testing {

struct Press {
  DWORD threadId;
  int32_t identifier;
  int handler;  // which of the two test handlers ran
};

class PressRecorder {
 public:
  void record(int handler, int32_t identifier) {
    std::unique_lock lock(mutex_);
    presses_.push_back({GetCurrentThreadId(), identifier, handler});
    ++running_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !holding_; });
    --running_;
  }
  // Waits (at most five seconds, a hang guard) until `count` calls started.
  std::vector<Press> waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(5), [&] { return presses_.size() >= count; });
    return presses_;
  }
  int running() {
    std::lock_guard lock(mutex_);
    return running_;
  }
  void hold() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void release() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Press> presses_;
  int running_ = 0;
  bool holding_ = false;
};

inline PressRecorder g_presses;
inline void firstHandler(int32_t identifier) { g_presses.record(1, identifier); }
inline void secondHandler(int32_t identifier) { g_presses.record(2, identifier); }

// A press as the system delivers it: WM_HOTKEY with the identifier, posted to
// the thread that registered the combination.
inline bool simulatePress(DWORD serviceThread, int32_t identifier, uint32_t modifiers,
                          uint32_t virtualKey) {
  return PostThreadMessageW(serviceThread, WM_HOTKEY, static_cast<WPARAM>(identifier),
                            MAKELPARAM(modifiers, virtualKey)) != FALSE;
}

}  // namespace veltrin::testing
