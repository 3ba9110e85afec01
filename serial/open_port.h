#pragma once
// Opens one serial port: a port name (COM7, \\.\COM12, /dev/ttyUSB0) or any
// terminal device path, pseudo-terminals included. The port is taken
// exclusively; one another program holds gives kBridgeDeviceInUse, a missing
// one kBridgeNoDevice. BridgeMini.dll and mubtool open their ports here.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/bridge_codes.h"
#include "serial/backend.h"

namespace veltrin::serial {

// Told of every failed system call of an open port, with the code the call
// returns and the system's error text; the library's trace listens here.
using FailureSink = std::function<void(uint32_t code, const std::string& detail)>;

struct OpenResult {
  uint32_t code = kBridgeOk;
  std::string detail;  // the system's error text on failure
  std::shared_ptr<Backend> backend;
  unsigned long systemError = 0;  // errno / GetLastError() of the failed call
};

// 8N1, no flow control, at `bitsPerSecond`, nothing left in either buffer.
OpenResult openPort(const std::string& portName, uint32_t bitsPerSecond, FailureSink onFailure = {});

}  // namespace veltrin::serial
