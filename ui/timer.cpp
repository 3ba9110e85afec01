/*
 * Registers the tick handler in the dialog's timer map under the timer's ID, then starts a Win32
 * timer on the dialog window; setInterval and stop act only after start has recorded the dialog.
 */
#include "ui/timer.h"

#include "ui/dialog.h"

namespace veltrin::ui {

bool Timer::start(Dialog& dialog, uint32_t intervalMs, std::function<void()> onTick) {
  if (running_) return false;
  dialog_ = &dialog;
  dialog.onTimer(id_, std::move(onTick));
  running_ = SetTimer(dialog.handle(), id_, intervalMs, nullptr) != 0;
  return running_;
}

void Timer::setInterval(uint32_t intervalMs) {
  if (dialog_ == nullptr) return;
  KillTimer(dialog_->handle(), id_);
  running_ = SetTimer(dialog_->handle(), id_, intervalMs, nullptr) != 0;
}

void Timer::stop() {
  if (dialog_ != nullptr) KillTimer(dialog_->handle(), id_);
  running_ = false;
}

}  // namespace veltrin::ui
