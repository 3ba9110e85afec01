#pragma once
// The bridge over a Windows COM port (the USB-serial adapter's port, or any
// port named in the settings).
#include <memory>
#include <string>

#include "bridge/backend.h"

namespace veltrin::bridge {

struct OpenResult {
  uint32_t code = 0;
  std::string detail;  // "Error 5: CreateFile \\.\COM3" on failure
  std::shared_ptr<Backend> backend;
};

// Opens `devicePath` ("\\.\COM3") at 8N1 and the default speed.
OpenResult openComPort(const std::string& devicePath);

}  // namespace veltrin::bridge
