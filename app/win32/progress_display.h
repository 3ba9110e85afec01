#pragma once
// The progress bar and the percent label over it, as the upgrade run sets
// them before every data frame. A new position or text is held and put on
// the screen at the next wait, message box or other change to the window:
// the run then writes the frame first, and the painting (most of a
// millisecond a control under Wine) overlaps the frame's time on the line.
// Reading back gives the held value, as the control will hold it. Every
// caller is on the window's thread: F8 presses are handed to it too.
#include <mutex>
#include <optional>
#include <string>

#include "ui/control.h"
#include "ui/progress_bar.h"

namespace veltrin::app {

class ProgressDisplay {
 public:
  ProgressDisplay(ui::ProgressBar& bar, ui::Control& label) : bar_(bar), label_(label) {}

  void setPosition(int position);
  int position() const;
  void setText(const std::string& text);
  std::string text() const;
  // Puts what is held on the screen: the bar first, the label's text on top.
  void paint();

 private:
  ui::ProgressBar& bar_;
  ui::Control& label_;
  // Guards only the held values, never a message to a control. All calls
  // come from the window's thread (a run started with F8 runs there too),
  // so it is never contended; a message sent under it could deadlock
  // should a second thread ever hold it while the window has to answer.
  mutable std::mutex heldMutex_;
  std::optional<int> position_;
  std::optional<std::string> text_;
};

}  // namespace veltrin::app
