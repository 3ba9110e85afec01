#pragma once
// The bridge API table over serial ports, for running the link and the
// upgrade engine on several ports at once. The table's functions are plain
// pointers, so each connection is found by its descriptor's address: every
// session owns a descriptor and binds it to its port.
#include <cstdint>
#include <memory>
#include <string>

#include "core/bridge_api.h"

namespace veltrin::serial {

const BridgeApi& portBridgeApi();

struct PortConnection;

// Ties a descriptor to a port for the binding's lifetime; the port is opened
// by connectBridge and closed by disconnectBridge or the binding's end.
class PortBinding {
 public:
  PortBinding(const BridgeDescriptor& descriptor, const std::string& portName);
  ~PortBinding();
  PortBinding(const PortBinding&) = delete;
  PortBinding& operator=(const PortBinding&) = delete;

  // What the last connectBridge returned, and the system's reason for a failure.
  uint32_t lastOpenCode() const;
  // True once the port opened at least once.
  bool everOpened() const;
  std::string lastOpenDetail() const;
  // The system's error number of the last failed open (errno, GetLastError).
  unsigned long lastOpenSystemError() const;
  // True once a read or write on the port failed (kBridgeIoFailed) since it
  // last opened: the line is gone, and every later call fails at once too.
  bool lineFailed() const;

 private:
  const BridgeDescriptor& descriptor_;
  std::shared_ptr<PortConnection> connection_;
};

}  // namespace veltrin::serial
