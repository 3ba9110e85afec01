// Linux: libserialport enumerates the serial ports with their USB details.
#include <libserialport.h>

#include "serial/port_list.h"

namespace veltrin::serial {

namespace {

// libserialport may give null for a name or description it lacks; this turns that into empty text
// before it is assigned to a std::string.
std::string textOrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

std::vector<PortInfo> listSerialPorts() {
  std::vector<PortInfo> ports;
  sp_port** list = nullptr;
  // A failed enumeration gives an empty list rather than an error.
  if (sp_list_ports(&list) != SP_OK) return ports;
  for (sp_port** entry = list; *entry != nullptr; ++entry) {
    PortInfo info;
    info.name = textOrEmpty(sp_get_port_name(*entry));
    info.description = textOrEmpty(sp_get_port_description(*entry));
    // Ports not on USB, or whose identifiers cannot be read, keep vendorId and productId at -1.
    if (sp_get_port_transport(*entry) == SP_TRANSPORT_USB) {
      int vendor = -1;
      int product = -1;
      if (sp_get_port_usb_vid_pid(*entry, &vendor, &product) == SP_OK) {
        info.vendorId = vendor;
        info.productId = product;
      }
      info.serialNumber = textOrEmpty(sp_get_port_usb_serial(*entry));
    }
    ports.push_back(std::move(info));
  }
  sp_free_port_list(list);
  return ports;
}

}  // namespace veltrin::serial
