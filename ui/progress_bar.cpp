/*
 * Sets and reads a progress bar through PBM_ messages; PBM_SETRANGE32 takes full int bounds,
 * unlike the 16-bit PBM_SETRANGE.
 */
#include "ui/progress_bar.h"

#include <commctrl.h>

namespace veltrin::ui {

void ProgressBar::setRange(int minimum, int maximum) { SendMessageW(hwnd_, PBM_SETRANGE32, minimum, maximum); }

int ProgressBar::position() const { return static_cast<int>(SendMessageW(hwnd_, PBM_GETPOS, 0, 0)); }

void ProgressBar::setPosition(int position) { SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(position), 0); }

}  // namespace veltrin::ui
