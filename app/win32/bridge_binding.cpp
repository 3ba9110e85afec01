#include "app/win32/bridge_binding.h"

#include <windows.h>

namespace veltrin::app {

namespace {

template <typename Fn>
bool bindOne(HMODULE module, const char* name, Fn& slot, std::string& missing) {
  FARPROC address = GetProcAddress(module, name);
  if (address == nullptr) {
    if (missing.empty()) missing = name;
    return false;
  }
  slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
  return true;
}

}  // namespace

BridgeBinding bindBridge(const std::wstring& libraryPath) {
  BridgeBinding binding;
  // The library stays loaded until the process ends.
  HMODULE module = LoadLibraryW(libraryPath.c_str());
  if (module == nullptr) return binding;
  binding.loaded = true;
  BridgeApi& api = binding.api;
  std::string& missing = binding.missingFunction;
  bindOne(module, kBridgeFunctionNames[0], api.connectBridge, missing);
  bindOne(module, kBridgeFunctionNames[1], api.setMode, missing);
  bindOne(module, kBridgeFunctionNames[2], api.writeData, missing);
  bindOne(module, kBridgeFunctionNames[3], api.readData, missing);
  bindOne(module, kBridgeFunctionNames[4], api.clearDevBuffer, missing);
  bindOne(module, kBridgeFunctionNames[5], api.disconnectBridge, missing);
  return binding;
}

}  // namespace veltrin::app
