// Windows: the bridge library's COM back end, one connection per port.
#include "bridge/com_backend.h"
#include "tools/serial/serial_open.h"

namespace veltrin::serial {

namespace {

// "COM7" and "com12" become "\\.\COM7"; a path already in device form stays.
std::string devicePath(const std::string& portName) {
  if (portName.rfind("\\\\", 0) == 0) return portName;
  return "\\\\.\\" + portName;
}

}  // namespace

OpenedPort openSerialPort(const std::string& portName, uint32_t bitsPerSecond) {
  bridge::OpenResult opened = bridge::openComPort(devicePath(portName));
  OpenedPort result{opened.code, opened.detail, std::move(opened.backend)};
  if (result.code != kBridgeOk) return result;
  if (const uint32_t speed = result.backend->setBaudRate(bitsPerSecond); speed != kBridgeOk) {
    result.code = speed;
    result.detail = "SetCommState " + portName;
    result.backend.reset();
  }
  return result;
}

}  // namespace veltrin::serial
