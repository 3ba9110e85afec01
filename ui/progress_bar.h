#pragma once
// The common-controls progress bar.
#include "ui/control.h"

namespace veltrin::ui {

class ProgressBar : public Control {
 public:
  void setRange(int minimum, int maximum);
  int position() const;
  void setPosition(int position);
};

}  // namespace veltrin::ui
