#pragma once
// How the simulated machine is set up: identity texts, pacing and faults.
// The same "key=value" settings drive machine-sim's command line and the
// bridge library's settings file.
#include <cstdint>
#include <string>

namespace veltrin::sim {

struct MachineFaults {
  // Filled in with the fault model (silence, wrong or lower-case company
  // code, garbled replies, unplug at a step, NAK / silence / CAN / EOT at a
  // block, never sending 'C', ...).
};

struct MachineConfig {
  std::string programNumber;    // GBK
  std::string hardwareVersion;  // GBK
  std::string softwareVersion;  // GBK
  std::string companyCode = "QMRX";
  uint32_t flashWriteDelayUs = 0;  // per data block, before the reply
  MachineFaults faults;
};

// Applies one setting; false (and `error` set) for an unknown key or a bad value.
bool applySetting(MachineConfig& config, const std::string& key, const std::string& value,
                  std::string& error);

}  // namespace veltrin::sim
