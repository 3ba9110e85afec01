/*
 * Builds simulated machine configurations, the rig that wires a test together, and firmware
 * packages that match a machine. machineWith layers settings onto defaultMachine, and any rejected
 * setting stops the test program. The rig's constructor hands the clock and state to the host, and
 * the clock and machine to the bridge. The session is built last, over the state, the bridge's API
 * and the host. loadPackage puts the state and host where package loading leaves them, and
 * matchingPackage builds a package to load.
 */
#include "testsupport/sim_rig.h"

#include <cstdio>
#include <cstdlib>

namespace veltrin::testsupport {

sim::MachineConfig defaultMachine() {
  sim::MachineConfig config;
  config.programNumber = "JQ-2020A";
  config.hardwareVersion = "主板V2.0";
  config.softwareVersion = "1.05";
  config.companyCode = "QMRX";
  return config;
}

// Settings are applied in order on top of the default machine, so a later one sees what earlier
// ones changed. An empty list gives the default machine.
sim::MachineConfig machineWith(const std::vector<std::pair<std::string, std::string>>& settings) {
  sim::MachineConfig config = defaultMachine();
  for (const auto& [key, value] : settings) {
    std::string error;
    if (!sim::applySetting(config, key, value, error)) {
      std::fprintf(stderr, "machineWith: %s\n", error.c_str());
      std::abort();
    }
  }
  return config;
}

sim::MachineConfig machineWith(const std::string& key, const std::string& value) {
  return machineWith({{key, value}});
}

namespace {

ProgramState startUpState() {
  ProgramState state;
  state.descriptor = {kBridgeVendorId, kBridgeProductId, kInitialTimeoutMs, kInitialTimeoutMs, 0};
  state.companyCode = "QMRX";
  return state;
}

}  // namespace

// Members are initialised in the header's declaration order. The clock comes first because host
// and bridge hold references to it, and the session is last because it needs the state, the bridge
// and the host.
SimRig::SimRig(sim::MachineConfig machineConfig)
    : state(startUpState()),
      machine(std::move(machineConfig)),
      host(clock, state),
      bridge(clock, machine),
      session{state, bridge.api(), host} {}

// Does not touch the message panel.
void SimRig::loadPackage(const PackageRecord& package) {
  state.package = package;
  state.packageLoaded = 1;
  host.setText(kFileProgramNumber, package.programNumber);
  host.setText(kFileHardwareVersion, package.hardwareVersion);
  host.setText(kFileSoftwareVersion, package.softwareVersion);
  host.setText(kFilePath, package.filePath);
  host.enable(kUpgradeButton, true);
  host.enable(kModelCheckButton, true);
}

PackageRecord SimRig::matchingPackage(const sim::MachineConfig& machine, size_t blocks) {
  PackageRecord package;
  package.filePath = "C:\\升级\\firmware.mub";
  package.programNumber = machine.programNumber;
  package.hardwareVersion = machine.hardwareVersion;
  package.softwareVersion = machine.softwareVersion;
  package.image.resize(blocks * 128);
  // The bytes depend on both the offset and the block index, so a block that is lost, repeated or
  // misplaced changes what is sent. For example, byte 0 is 7, and byte 128 is (3968 + 1 + 7) &
  // 0xFF = 136. With zero blocks the image is empty.
  for (size_t i = 0; i < package.image.size(); ++i) {
    package.image[i] = static_cast<uint8_t>((i * 31 + i / 128 + 7) & 0xFF);
  }
  return package;
}

}  // namespace veltrin::testsupport
