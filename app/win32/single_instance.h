#pragma once
// One copy per desktop: a named mutex plus a mark on the main window.
#include <windows.h>

#include <string>

namespace veltrin::app {

// Returns when this is the only copy (the mutex stays open and `window`
// carries the mark). Otherwise brings the first copy's window to the front,
// restoring it when minimised, and ends the process with exit code 0.
void ensureSingleInstance(HWND window, const std::string& title);

}  // namespace veltrin::app
