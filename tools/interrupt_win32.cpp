#include <windows.h>

#include "tools/interrupt.h"

namespace veltrin::mubtool {

namespace {

std::atomic<bool> interrupted{false};

// Ctrl-C and Ctrl-Break are taken (the runs stop and report); closing the
// console ends the process as usual.
BOOL WINAPI onControl(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
  interrupted = true;
  return TRUE;
}

}  // namespace

const std::atomic<bool>& interruptFlag() {
  static const bool installed = SetConsoleCtrlHandler(onControl, TRUE) != FALSE;
  (void)installed;
  return interrupted;
}

}  // namespace veltrin::mubtool
