#pragma once
// Opens one serial port for mubtool's per-port bridge connections: a port
// name (COM7, /dev/ttyUSB0) or any terminal device path, pseudo-terminals
// included. The port is taken exclusively; one a process already holds
// gives kDeviceInUse, a missing one kNoDevice.
#include <string>

#include "bridge/backend.h"
#include "bridge/bridge_codes.h"
#include "core/bridge_api.h"

namespace veltrin::serial {

struct OpenedPort {
  uint32_t code = kBridgeOk;
  std::string detail;  // the system's error number and call on failure
  std::shared_ptr<bridge::Backend> backend;
};

// 8N1, no flow control, at `bitsPerSecond`.
OpenedPort openSerialPort(const std::string& portName, uint32_t bitsPerSecond);

}  // namespace veltrin::serial
