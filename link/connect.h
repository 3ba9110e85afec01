#pragma once
// Brings the machine on line and reads its identity into kMachineProgramNumber,
// kMachineHardwareVersion and kMachineSoftwareVersion. True when all three texts were received and shown.
#include "core/program_state.h"

namespace veltrin {

bool connectAndIdentify(Session& session);

}  // namespace veltrin
