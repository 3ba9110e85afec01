#include "bridge/connection.h"

#include <mutex>
#include <string>

#include "bridge/bridge_codes.h"
#include "bridge/com_backend.h"
#include "bridge/portable/port_choice.h"
#include "bridge/settings_file.h"
#include "bridge/trace.h"
#include "bridge/usb_port_finder.h"

namespace veltrin::bridge {

namespace {

std::mutex connectionMutex;
std::shared_ptr<Backend> openBackend;
// Serialises whole connects, so two of them cannot interleave open and store.
std::mutex connectMutex;

std::shared_ptr<Backend> takeBackend() {
  const std::lock_guard<std::mutex> lock(connectionMutex);
  return std::move(openBackend);
}

OpenResult openChosen(const BridgeSettings& settings, const BridgeDescriptor& descriptor) {
  const PortChoice choice = parsePortChoice(settings.port);
  switch (choice.kind) {
    case PortKind::Auto: {
      const std::string port = findUsbSerialPort(descriptor.vendorId, descriptor.productId);
      if (port.empty()) return {kNoDevice, "no USB-serial adapter with the bridge's identifiers", {}};
      return openComPort("\\\\.\\" + port);
    }
    case PortKind::Named:
      return openComPort(choice.devicePath);
    case PortKind::Simulated:
    case PortKind::Invalid:
      break;
  }
  return {kBadSettings, "unknown Port value \"" + settings.port + "\"", {}};
}

}  // namespace

uint32_t connect(const BridgeDescriptor& descriptor) {
  const std::lock_guard<std::mutex> serial(connectMutex);
  const BridgeSettings settings = loadBridgeSettings();
  setTracePath(settings.tracePath);
  // A connect without a disconnect reopens the port.
  if (auto previous = takeBackend()) previous->shutdown();
  OpenResult opened = openChosen(settings, descriptor);
  traceCall("MA101_ConnectBridge", opened.code, "Port=" + settings.port +
                                                    (opened.detail.empty() ? "" : " " + opened.detail));
  if (opened.code != kOk) return opened.code;
  const std::lock_guard<std::mutex> lock(connectionMutex);
  openBackend = std::move(opened.backend);
  return kOk;
}

std::shared_ptr<Backend> currentBackend() {
  const std::lock_guard<std::mutex> lock(connectionMutex);
  return openBackend;
}

void disconnect() {
  if (auto backend = takeBackend()) backend->shutdown();
}

}  // namespace veltrin::bridge
