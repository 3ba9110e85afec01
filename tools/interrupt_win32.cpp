#include <windows.h>

#include "tools/interrupt.h"

namespace veltrin::mubtool {

namespace {

std::atomic<bool> interrupted{false};

// Ctrl-C and Ctrl-Break are taken (the runs stop and report). Closing the
// console and shutting down stop the runs the same way (not a log-off: a
// program run by a deployment system hears every user's log-off); the
// system ends the process when the handler returns (or some seconds later),
// so the handler holds on while the runs unwind and write their audit lines,
// and the process ends when main returns.
constexpr DWORD kCloseGraceMs = 4000;

BOOL WINAPI onControl(DWORD type) {
  if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) {
    interrupted = true;
    return TRUE;
  }
  if (type == CTRL_CLOSE_EVENT || type == CTRL_SHUTDOWN_EVENT) {
    interrupted = true;
    Sleep(kCloseGraceMs);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

const std::atomic<bool>& interruptFlag() {
  static const bool installed = SetConsoleCtrlHandler(onControl, TRUE) != FALSE;
  (void)installed;
  return interrupted;
}

}  // namespace veltrin::mubtool
