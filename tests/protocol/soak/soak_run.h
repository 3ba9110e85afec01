#pragma once
// Runs a soak plan through the whole upgrade command (connect, run, run
// control) against the machine model on virtual time, and checks what must
// hold after every run whatever went wrong:
//  - a run that reports completion left exactly the package's image (padded
//    with 0xFF to whole blocks) in the machine, which took the end marker;
//  - it ended (no hang) with a panel text the run can show;
//  - the bridge is closed, the running flag is 0 and the controls are idle.
#include <cstdint>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "soak/soak_plan.h"
#include "testsupport/sim_rig.h"

namespace veltrin::soak {

enum class SoakOutcome : uint8_t {
  Completed,
  Refused,
  DeviceLost,
  CommunicationFailure,
  RefusedByMachine,
  Stopped,
  Other,
  Count,
};
inline constexpr int kSoakOutcomeCount = static_cast<int>(SoakOutcome::Count);
const char* soakOutcomeName(SoakOutcome outcome);

struct SoakResult {
  SoakOutcome outcome = SoakOutcome::Other;
  bool falseSuccess = false;  // reported completion, the machine holds something else
  bool hang = false;          // the virtual-time limit ended it
  std::vector<std::string> violations;  // every broken rule, false success and hang included
  uint64_t virtualUs = 0;
};

// The user stops a connection attempt that still waits for the machine this
// long after the click (stray bytes or a pulled cable keep it trying for
// ever), and sooner, after kUnpluggedPatienceUs, once the cable is out for good.
inline constexpr uint64_t kPatienceUs = 1'500'000;
inline constexpr uint64_t kUnpluggedPatienceUs = 100'000;
// No run of a plan takes this long in virtual time; one that does hangs.
inline constexpr uint64_t kHangLimitUs = 1'200'000'000;

// With `trace`, every bridge call of the run is printed (for a replay).
SoakResult runPlan(const SoakPlan& plan, bool trace = false);

// The checks above on a rig whose upgrade command has returned; `image` is
// the package's firmware, `counterBefore` the counter's text before the run.
SoakResult judgeRun(testsupport::SimRig& rig, const Bytes& image, const std::string& counterBefore);

}  // namespace veltrin::soak
