#pragma once
// A message box with no owner window, so the main window stays usable.
#include <string>

namespace veltrin::ui {

int showMessageBox(const std::string& text, const std::string& caption, unsigned flags);

}  // namespace veltrin::ui
