#pragma once
// One upgrade after a successful connectAndIdentify: checks and questions,
// start request, identity exchange, block transfer, completion.
//
// The run works on the package record it is given, never on the window's
// file fields nor on the live record: a package opened while it runs cannot
// mix into it. The machine's identity is read from kMachineProgramNumber,
// kMachineHardwareVersion and kMachineSoftwareVersion, where connectAndIdentify left it.
#include <cstdint>
#include <optional>

#include "core/program_state.h"

namespace veltrin {

enum class RunOutcome {
  Completed,            // the machine took every block and the end marker
  Refused,              // a check refused, or the user answered No
  DeviceLost,           // a write failed
  CommunicationFailed,  // the reply limits were reached, or a reply never came
  RefusedByMachine,     // the loader answered 0x18 (too long for the chip) or 0x04 (checksum)
  Stopped,              // the running flag was found 0
};

struct RunReport {
  RunOutcome outcome = RunOutcome::Stopped;
  int32_t framesResent = 0;  // data frames sent again after a NAK
  // The adapter's reply latency as this run met it: the median over the data
  // frames of (reply time - write time - the frame's line time); none when
  // no frame was answered.
  std::optional<double> replyLatencyMs;
};

RunReport runUpgrade(Session& session, const PackageRecord& package);

}  // namespace veltrin
