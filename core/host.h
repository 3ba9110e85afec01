#pragma once
// What the link, the upgrade run, run control and package loading need of the
// window and the clock. The Win32 host implements it over the window layer;
// the test host runs on a virtual clock and scripts the user's answers.
// Every text is GBK bytes.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/bytes.h"
#include "core/control_ids.h"

namespace veltrin {

class Host {
 public:
  virtual ~Host() = default;

  // Waits `microseconds` while dispatching the window messages that arrive
  // meanwhile: stop clicks, timer ticks and close requests run inside it.
  virtual void pumpWait(int32_t microseconds) = 0;

  // Control texts. For the message panel setText is "replace message".
  virtual std::string text(ControlId id) = 0;
  virtual void setText(ControlId id, const std::string& text) = 0;
  // Moves the caret to the end, inserts `text` there and scrolls it into view
  // ("append message" on the panel; an empty text only moves the caret).
  virtual void appendText(ControlId id, const std::string& text) = 0;
  virtual void enable(ControlId id, bool enabled) = 0;
  virtual void show(ControlId id, bool visible) = 0;
  virtual void focus(ControlId id) = 0;

  // kProgressBar, range 0 to 100.
  virtual void setProgress(int position) = 0;
  virtual int progress() = 0;

  // 0-based index of the selected baud-rate entry, -1 when none is selected.
  virtual int baudIndex() = 0;

  virtual std::string windowTitle() = 0;
  // A box with no owner window; returns the button pressed (kIdOk, kIdYes, kIdNo).
  virtual int messageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
  // Returns when the sound has ended.
  virtual void beep(uint32_t frequencyHz, uint32_t durationMs) = 0;
  // Milliseconds, wrapping like GetTickCount.
  virtual uint32_t tickCount() = 0;
  // A monotonic clock in microseconds, for timing replies against the line.
  virtual uint64_t microseconds() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  }

  // Restarts the reply timer with `intervalMs`; its every tick sets the
  // program state's time-out flag to 1.
  virtual void armReplyTimer(uint32_t intervalMs) = 0;
  // Status bar clock (part 1).
  virtual void stopClock() = 0;
  virtual void startClock() = 0;
  virtual void setStatusPart(int part, const std::string& text) = 0;

  // Main window to the top of the z-order without staying topmost.
  virtual void bringToFront() = 0;

  // Open-file dialog: the chosen path, or nothing when the user cancels.
  virtual std::optional<std::string> chooseOpenFile() = 0;
  // Opens `path` with sharing denied, waits 1000 microseconds with pumpWait,
  // reads the whole file and closes it. Empty on any failure.
  virtual Bytes readFileExclusive(const std::string& path) = 0;
};

}  // namespace veltrin
