#pragma once
// Loads BridgeMini.ini from the library's own folder and applies the
// environment's port override.
#include <string>

#include "bridge/bridge_settings.h"

namespace veltrin::bridge {

// The folder this DLL was loaded from, with a trailing backslash.
std::wstring libraryFolder();
// The settings in effect now; a missing file gives the defaults.
BridgeSettings loadBridgeSettings();

}  // namespace veltrin::bridge
