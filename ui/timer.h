#pragma once
// A user-interface timer on a dialog: its ticks arrive as WM_TIMER on the
// thread that owns the window.
#include <cstdint>
#include <functional>

namespace veltrin::ui {

class Dialog;

class Timer {
 public:
  explicit Timer(uintptr_t id) : id_(id) {}
  // Refused (returns false) while the timer runs.
  bool start(Dialog& dialog, uint32_t intervalMs, std::function<void()> onTick);
  // Stops the timer and starts it again with the new interval.
  void setInterval(uint32_t intervalMs);
  void stop();
  bool running() const { return running_; }

 private:
  uintptr_t id_;
  Dialog* dialog_ = nullptr;
  bool running_ = false;
};

}  // namespace veltrin::ui
