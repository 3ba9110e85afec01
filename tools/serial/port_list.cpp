/*
 * Picks the bridge adapters out of a list of serial ports by their USB vendor and product
 * identity.
 */
#include "core/bridge_api.h"
#include "tools/serial/port_list.h"

namespace veltrin::serial {

// Both identifiers must match; a non-USB port carries -1 in both fields.
bool isBridgeAdapter(const PortInfo& port) {
  return port.vendorId == kBridgeVendorId && port.productId == kBridgeProductId;
}

std::vector<std::string> bridgePortNames(const std::vector<PortInfo>& ports) {
  std::vector<std::string> names;
  for (const PortInfo& port : ports)
    if (isBridgeAdapter(port)) names.push_back(port.name);
  return names;
}

}  // namespace veltrin::serial
