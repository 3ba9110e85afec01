#pragma once
// The Win32 side of the host's timed wait: waits a number of microseconds while
// dispatching the calling thread's window messages, so stop clicks, timer
// ticks and close requests are handled inside a running connection or upgrade.
#include <cstdint>

namespace veltrin {

// Returns after `microseconds` have passed (at once for 0 or less), having
// dispatched every window message that arrived meanwhile. A WM_QUIT stays in
// the queue for the main loop. Safe on any thread that may own windows.
void win32PumpWait(int32_t microseconds);

}  // namespace veltrin
