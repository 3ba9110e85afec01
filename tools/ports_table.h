#pragma once
// What `mubtool ports` prints: one row per serial port, its USB identifiers,
// serial number and description (the adapter's own texts, escaped for the
// terminal), the bridge adapters marked.
#include <string>
#include <vector>

#include "serial/port_list.h"

namespace veltrin::mubtool {

std::string portsTable(const std::vector<serial::PortInfo>& ports);

}  // namespace veltrin::mubtool
