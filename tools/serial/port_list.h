#pragma once
// The serial ports this computer has, with the USB identity of those on a
// USB-serial adapter. `--port auto` takes every bridge adapter among them.
#include <cstdint>
#include <string>
#include <vector>

namespace veltrin::serial {

struct PortInfo {
  std::string name;          // COM7, /dev/ttyUSB0: what --port takes
  int32_t vendorId = -1;     // -1 when the port is not on USB
  int32_t productId = -1;
  std::string serialNumber;  // UTF-8, may be empty
  std::string description;   // UTF-8, may be empty
};

std::vector<PortInfo> listSerialPorts();

bool isBridgeAdapter(const PortInfo& port);
// The names of the bridge adapters among `ports`, in their order.
std::vector<std::string> bridgePortNames(const std::vector<PortInfo>& ports);

}  // namespace veltrin::serial
