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
  // The library stays loaded until the process ends. It is loaded by its full
  // path; what it needs in turn comes from its own folder or System32, never
  // from the current folder or the search path.
  HMODULE module =
      LoadLibraryExW(libraryPath.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  // A Windows 7 without the update that added these flags refuses them: the
  // full path with the library's own folder searched first is the next best.
  if (module == nullptr && GetLastError() == ERROR_INVALID_PARAMETER) {
    module = LoadLibraryExW(libraryPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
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
  std::string optional;
  bindOne(module, kIsSimulatedFunctionName, binding.isSimulated, optional);
  return binding;
}

}  // namespace veltrin::app
