#include <signal.h>

#include "tools/interrupt.h"

namespace veltrin::mubtool {

namespace {

std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void onInterrupt(int) { interrupted = true; }

}  // namespace

const std::atomic<bool>& interruptFlag() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A dropped ssh session or a closed terminal: the runs stop and report
    // like on Ctrl-C, and the audit lines are written.
    sigaction(SIGHUP, &action, nullptr);
    // A reader of standard output that went away (`mubtool ... | head`)
    // must not end the process before the runs and their log lines do.
    signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)installed;
  return interrupted;
}

}  // namespace veltrin::mubtool
