#pragma once
// Ctrl-C stops every run the way the stop button does: the flag is read by
// each run's host inside every wait. SIGINT, SIGTERM and SIGHUP on Linux
// (where SIGPIPE is ignored), the console's control handler on Windows.
#include <atomic>

namespace veltrin::mubtool {

// Installs the handler once; the flag becomes true at the first Ctrl-C.
const std::atomic<bool>& interruptFlag();

}  // namespace veltrin::mubtool
