#pragma once
// The common-controls status bar.
#include <string>
#include <vector>

#include "ui/control.h"

namespace veltrin::ui {

class StatusBar : public Control {
 public:
  // Widths in pixels, left to right; turned into right edges by summing.
  void setPartWidths(const std::vector<int>& widths);
  void setPartText(int part, const std::string& text);
  // The bar's inner width in pixels.
  int width() const;
};

}  // namespace veltrin::ui
