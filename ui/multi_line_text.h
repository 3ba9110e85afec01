#pragma once
// A multi-line edit control: whole-text replace and append at the very end.
#include <string>

#include "ui/control.h"

namespace veltrin::ui {

class MultiLineText : public Control {
 public:
  // Moves the caret to the end (whatever the user selected), inserts the
  // text there and scrolls it into view.
  void append(const std::string& text);
};

}  // namespace veltrin::ui
