#pragma once
// Everything a protocol test needs, wired together: the program state as
// start-up leaves it (descriptor 0x0E6A, 0x0103, 1000, 1000; company code
// "QMRX"), the virtual clock, the machine model, the test host, the
// simulated bridge, and a Session over them.
//
//   SimRig rig;                       // a healthy machine
//   SimRig rig(machineWith("identityFault", "firstByte02"));
//   rig.host.at(2'000'000, [&] { modelCheckCommand(rig.session); });  // stop click at 2 s
//   EXPECT_FALSE(connectAndIdentify(rig.session));
#include <string>
#include <utility>
#include <vector>

#include "core/program_state.h"
#include "sim/machine_model.h"
#include "testsupport/sim_bridge.h"
#include "testsupport/test_host.h"
#include "testsupport/virtual_clock.h"

namespace veltrin::testsupport {

// The machine the rig uses by default: identity texts with GBK characters.
sim::MachineConfig defaultMachine();
// The default machine with settings applied (applySetting keys); a bad
// setting aborts the test program with a message.
sim::MachineConfig machineWith(const std::vector<std::pair<std::string, std::string>>& settings);
sim::MachineConfig machineWith(const std::string& key, const std::string& value);

class SimRig {
 public:
  explicit SimRig(sim::MachineConfig machineConfig = defaultMachine());
  SimRig(const SimRig&) = delete;
  SimRig& operator=(const SimRig&) = delete;

  // A loaded package as package loading leaves it: the record, the flag,
  // the file fields and path, and both buttons enabled.
  void loadPackage(const PackageRecord& package);
  // A package whose identity matches the rig's machine, with `blocks` blocks of firmware.
  static PackageRecord matchingPackage(const sim::MachineConfig& machine, size_t blocks);

  VirtualClock clock;
  ProgramState state;
  sim::MachineModel machine;
  TestHost host;
  SimBridge bridge;
  Session session;
};

}  // namespace veltrin::testsupport
