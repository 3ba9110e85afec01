#pragma once
// Loads BridgeMini.dll from the program directory and binds its six functions.
#include <string>

#include "core/bridge_api.h"

namespace veltrin::app {

struct BridgeBinding {
  bool loaded = false;          // the library could be loaded at all
  std::string missingFunction;  // first function it lacks, "" when complete
  BridgeApi api;
};

BridgeBinding bindBridge(const std::wstring& libraryPath);

}  // namespace veltrin::app
