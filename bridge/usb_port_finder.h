#pragma once
// Finds the COM port of the USB-serial adapter with the given USB vendor and
// product identifiers among the system's serial ports.
#include <cstdint>
#include <string>

namespace veltrin::bridge {

// "COM7" for the first present adapter whose hardware ID holds
// "USB\VID_vvvv&PID_pppp"; empty when there is none.
std::string findUsbSerialPort(int32_t vendorId, int32_t productId);

}  // namespace veltrin::bridge
