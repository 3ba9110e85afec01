/*
 * Renders the ports listing as a five-column table, one row per port in the order given. Adapter
 * texts pass through terminalSafe, missing texts show as "-", and the last, unheaded column marks
 * bridge adapters.
 */
#include "tools/ports_table.h"

#include <cstdio>

#include "tools/terminal_text.h"
#include "tools/text_table.h"

namespace veltrin::mubtool {

namespace {

std::string usbId(const serial::PortInfo& port) {
  // A negative vendor id means no USB ids are known, so the product id is not shown either.
  // Masking to 16 bits keeps each id to four hex digits, so vendor 0x12AB with product 0x0034
  // prints "12AB:0034".
  if (port.vendorId < 0) return "-";
  char text[16];
  std::snprintf(text, sizeof(text), "%04X:%04X", static_cast<unsigned>(port.vendorId & 0xFFFF),
                static_cast<unsigned>(port.productId & 0xFFFF));
  return text;
}

// Only non-empty texts are escaped; an empty one becomes a plain dash.
std::string orDash(const std::string& text) { return text.empty() ? std::string("-") : terminalSafe(text); }

}  // namespace

std::string portsTable(const std::vector<serial::PortInfo>& ports) {
  TextTable table({{"port"}, {"usb id"}, {"serial number"}, {"description"}, {""}});
  for (const serial::PortInfo& port : ports) {
    table.addRow({terminalSafe(port.name), usbId(port), orDash(port.serialNumber), orDash(port.description),
                  serial::isBridgeAdapter(port) ? "[bridge adapter]" : ""});
  }
  return table.text();
}

}  // namespace veltrin::mubtool
