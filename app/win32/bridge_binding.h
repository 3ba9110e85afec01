#pragma once
// Loads BridgeMini.dll from the program directory and binds its six functions
// and, when it has it, the simulated-machine query.
#include <string>

#include "core/bridge_api.h"

namespace veltrin::app {

struct BridgeBinding {
  bool loaded = false;          // the library could be loaded at all
  std::string missingFunction;  // first function it lacks, "" when complete
  BridgeApi api;
  IsSimulatedFn isSimulated = nullptr;  // optional: null for a real library
};

BridgeBinding bindBridge(const std::wstring& libraryPath);

}  // namespace veltrin::app
