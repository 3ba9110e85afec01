#pragma once
// What the user should know after the results, on standard error: the
// system's reason when a port failed, what to do about a port the user may
// not open, a machine left in its loader, slow replies.
#include <string>
#include <vector>

#include "tools/machine_run.h"

namespace veltrin::mubtool {

// Replies slower than this (the run's median) point at the adapter's latency timer.
inline constexpr double kSlowReplyMs = 4.0;

// "mubtool: PORT: ..." lines, nothing for a machine with nothing to add.
std::string runNotes(const std::vector<MachineReport>& reports);

}  // namespace veltrin::mubtool
