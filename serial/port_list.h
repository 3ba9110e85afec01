#pragma once
// The serial ports this computer has, with the USB identity of those on a
// USB-serial adapter. mubtool's `--port auto` takes every bridge adapter
// among them; BridgeMini.dll's `Port=auto` the first.
#include <cstdint>
#include <string>
#include <vector>

#include "core/bridge_api.h"

namespace veltrin::serial {

struct PortInfo {
  std::string name;          // COM7, /dev/ttyUSB0: what --port takes
  int32_t vendorId = -1;     // -1 when the port is not on USB
  int32_t productId = -1;
  std::string serialNumber;  // UTF-8, may be empty
  std::string description;   // UTF-8, may be empty
};

std::vector<PortInfo> listSerialPorts();

// Whether `port` is on the USB adapter with these identifiers (by default the
// bridge adapter's, core/bridge_api.h).
bool isBridgeAdapter(const PortInfo& port, int32_t vendorId = kBridgeVendorId,
                     int32_t productId = kBridgeProductId);
// The names of the adapters with these identifiers among `ports`, in their order.
std::vector<std::string> bridgePortNames(const std::vector<PortInfo>& ports, int32_t vendorId = kBridgeVendorId,
                                         int32_t productId = kBridgeProductId);

}  // namespace veltrin::serial
