// BridgeMini.ini as the library reads it: the settings text, the port choice
// (with and without the environment's override) and the simulated machine's
// set-up from its [Machine] entries.
#include <string>

#include "bridge/bridge_settings.h"
#include "sim/machine_setup.h"
#include "bridge/port_choice.h"
#include "fuzz_target.h"

using namespace veltrin;
using namespace veltrin::bridge;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const BridgeSettings settings = parseBridgeSettings(text);
  const std::string port = effectivePort(settings, nullptr);
  fuzz::require(port == settings.port, "no override: the file's port");
  parsePortChoice(port);
  // The file's first line as an environment value.
  const std::string firstLine = text.substr(0, text.find('\n'));
  const std::string overridden = effectivePort(settings, firstLine.c_str());
  parsePortChoice(overridden);

  sim::MachineConfig config;
  std::string error;
  const bool made = sim::makeMachineConfig(settings.machine, config, error);
  fuzz::require(made || !error.empty(), "a refused set-up says why");
  return 0;
}
