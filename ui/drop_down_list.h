#pragma once
// A drop-down list without typing (combo box with CBS_DROPDOWNLIST).
#include <cstdint>
#include <string>

#include "ui/control.h"

namespace veltrin::ui {

class DropDownList : public Control {
 public:
  void addEntry(const std::string& text, intptr_t data);
  int count() const;
  std::string entryText(int index) const;
  // -1 when no entry is selected.
  int selectedIndex() const;
  // -1 clears the selection.
  void select(int index);
};

}  // namespace veltrin::ui
