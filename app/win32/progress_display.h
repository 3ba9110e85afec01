#pragma once
// The progress bar and the percent label over it, as the upgrade run sets
// them before every data frame. A new position or text is held and put on
// the screen at the next wait, message box or other change to the window:
// the run then writes the frame first, and the painting (most of a
// millisecond a control under Wine) overlaps the frame's time on the line.
// Reading back gives the held value, as the control will hold it. Safe on
// the window's thread and on the thread of a run started with F8.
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
  // A run started with F8 sets the values on its own thread while a stop
  // click on the window's thread may paint them: the lock guards only the
  // held values, never a message to a control (the other thread may be
  // the one that has to answer it).
  mutable std::mutex heldMutex_;
  std::optional<int> position_;
  std::optional<std::string> text_;
};

}  // namespace veltrin::app
