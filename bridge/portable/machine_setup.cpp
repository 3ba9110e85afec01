/*
 * Builds the simulated machine's configuration. It starts from defaults with the program number
 * and versions filled in, then applies each [Machine] entry in file order over them.
 */
#include "bridge/portable/machine_setup.h"

namespace veltrin::bridge {

sim::MachineConfig defaultMachineConfig() {
  sim::MachineConfig config;
  config.programNumber = kDefaultProgramNumber;
  config.hardwareVersion = kDefaultHardwareVersion;
  config.softwareVersion = kDefaultSoftwareVersion;
  return config;
}

bool makeMachineConfig(const std::vector<std::pair<std::string, std::string>>& settings,
                       sim::MachineConfig& config, std::string& error) {
  config = defaultMachineConfig();
  for (const auto& [key, value] : settings) {
    // The first rejected entry stops the walk, leaving applySetting's error text in error; the
    // partly applied config is then not used by openSimulated.
    if (!sim::applySetting(config, key, value, error)) return false;
  }
  return true;
}

}  // namespace veltrin::bridge
