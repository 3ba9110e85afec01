#pragma once
// The host of the real window: what the link, the run and package loading
// need, over the window layer.
#include "app/win32/progress_display.h"
#include "app/win32/shell.h"
#include "core/host.h"

namespace veltrin::app {

class Win32Host : public Host {
 public:
  explicit Win32Host(Shell& shell) : shell_(shell), progress_(shell.progressBar, shell.percentLabel) {}

  void pumpWait(int32_t microseconds) override;
  std::string text(ControlId id) override;
  void setText(ControlId id, const std::string& text) override;
  void appendText(ControlId id, const std::string& text) override;
  void enable(ControlId id, bool enabled) override;
  void show(ControlId id, bool visible) override;
  void focus(ControlId id) override;
  void setProgress(int position) override;
  int progress() override;
  int baudIndex() override;
  std::string windowTitle() override;
  int messageBox(const std::string& text, const std::string& caption, unsigned flags) override;
  void beep(uint32_t frequencyHz, uint32_t durationMs) override;
  uint32_t tickCount() override;
  void armReplyTimer(uint32_t intervalMs) override;
  void stopClock() override;
  void startClock() override;
  void setStatusPart(int part, const std::string& text) override;
  void bringToFront() override;
  std::optional<std::string> chooseOpenFile() override;
  Bytes readFileExclusive(const std::string& path) override;

 private:
  Shell& shell_;
  ProgressDisplay progress_;
};

// The clock tick: shows the clock in the status bar and sets the period to 1 s.
void clockTick(Shell& shell);

// A stop served while the run's own Yes/No question (same or older version)
// is open answers it No, so that the run unwinds at once rather than after
// the user answers a question about a run that is no longer wanted.
void answerOpenQuestionNo();

}  // namespace veltrin::app
