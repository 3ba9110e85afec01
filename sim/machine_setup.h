#pragma once
// The simulated machine's set-up from "key=value" settings (BridgeMini.ini's
// [Machine] section, machine-sim's --set), over the default identity.
#include <string>
#include <utility>
#include <vector>

#include "sim/machine_config.h"

namespace veltrin::sim {

// The identity of the simulated machine when the settings name none. A test
// package made with these texts fits it.
inline constexpr const char* kDefaultProgramNumber = "VT2000";
inline constexpr const char* kDefaultHardwareVersion = "H1.0";
inline constexpr const char* kDefaultSoftwareVersion = "1.0";

MachineConfig defaultMachineConfig();

// Applies the settings in order over the defaults; false with `error` set
// at the first unknown key or bad value.
bool makeMachineConfig(const std::vector<std::pair<std::string, std::string>>& settings,
                       MachineConfig& config, std::string& error);

}  // namespace veltrin::sim
