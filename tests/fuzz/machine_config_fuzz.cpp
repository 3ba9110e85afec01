// The machine model's settings: "key=value" lines applied in order, as
// machine-sim's command line and the bridge's [Machine] section do; the model
// is then built from what was accepted.
#include <string>

#include "fuzz_target.h"
#include "sim/machine_config.h"
#include "sim/machine_model.h"

using namespace veltrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  sim::MachineConfig config;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const size_t equals = line.find('=');
    if (equals != std::string::npos) {
      std::string error;
      const bool applied = sim::applySetting(config, line.substr(0, equals), line.substr(equals + 1), error);
      fuzz::require(applied || !error.empty(), "a refused setting says why");
    }
    start = end + 1;
  }
  sim::MachineModel model(config);
  model.setBaudRate(config.baudRate);
  return 0;
}
