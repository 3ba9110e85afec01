#pragma once
// One whole upgrade for a caller without the main window's buttons (the
// command-line tool): connect and identify, run, disconnect. The caller's
// Host still answers the questions and shows the texts; a stop is the
// running flag set to 0 from inside one of the host's waits.
#include "core/program_state.h"
#include "upgrade/upgrade_run.h"

namespace veltrin {

// Completed only when the machine took the whole image. A connection that
// gave up is CommunicationFailed; one the caller stopped is Stopped. The
// running flag is 0 and the bridge disconnected on return.
RunReport upgradeOnce(Session& session, const PackageRecord& package);

}  // namespace veltrin
