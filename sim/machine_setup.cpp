/*
 * Builds the simulated machine's configuration from the default identity texts and the key=value
 * settings, applied over them in order.
 */
#include "sim/machine_setup.h"

namespace veltrin::sim {

MachineConfig defaultMachineConfig() {
  MachineConfig config;
  config.programNumber = kDefaultProgramNumber;
  config.hardwareVersion = kDefaultHardwareVersion;
  config.softwareVersion = kDefaultSoftwareVersion;
  return config;
}

bool makeMachineConfig(const std::vector<std::pair<std::string, std::string>>& settings,
                       MachineConfig& config, std::string& error) {
  // Reset first, so an empty list gives the defaults; on failure `config` keeps the settings
  // applied before the rejected one.
  config = defaultMachineConfig();
  for (const auto& [key, value] : settings) {
    if (!applySetting(config, key, value, error)) return false;
  }
  return true;
}

}  // namespace veltrin::sim
