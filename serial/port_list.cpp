/*
 * Picks the bridge adapters out of a port list by exact USB vendor and product match; ports not on
 * USB keep -1 and so match no real identifier.
 */
#include "serial/port_list.h"

namespace veltrin::serial {

bool isBridgeAdapter(const PortInfo& port, int32_t vendorId, int32_t productId) {
  return port.vendorId == vendorId && port.productId == productId;
}

std::vector<std::string> bridgePortNames(const std::vector<PortInfo>& ports, int32_t vendorId, int32_t productId) {
  std::vector<std::string> names;
  for (const PortInfo& port : ports)
    if (isBridgeAdapter(port, vendorId, productId)) names.push_back(port.name);
  return names;
}

}  // namespace veltrin::serial
