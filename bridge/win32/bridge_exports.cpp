// The six exported functions of BridgeMini.dll. They pick the open connection
// under a short lock and run the checks and the I/O outside it, so
// a disconnect on one thread never waits for a read on another. The texts of
// a trace line are built only while tracing: reads and writes run per byte
// of a reply and per frame.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#include "bridge/win32/connection.h"
#include "bridge/win32/trace.h"
#include "core/bridge_api.h"
#include "serial/bridge_calls.h"

using veltrin::BridgeDescriptor;
namespace bridge = veltrin::bridge;
namespace serial = veltrin::serial;

#define BRIDGE_EXPORT extern "C" __declspec(dllexport)

BRIDGE_EXPORT uint32_t MA101_ConnectBridge(BridgeDescriptor* descriptor, int32_t deviceNumber) {
  if (descriptor == nullptr) return veltrin::kBridgeBadArgument;
  (void)deviceNumber;  // one adapter per program; the number selects nothing
  return bridge::connect(*descriptor);
}

BRIDGE_EXPORT uint32_t MA101_SetMode(BridgeDescriptor* descriptor, const uint8_t* mode,
                                     int32_t length) {
  const uint32_t result = serial::setModeOn(bridge::currentBackend().get(), descriptor, mode, length);
  if (bridge::tracing()) {
    bridge::traceCall("MA101_SetMode", result,
                      mode != nullptr && length >= 2 ? "index " + std::to_string(mode[1]) : "");
  }
  return result;
}

BRIDGE_EXPORT uint32_t MA101_WriteData(BridgeDescriptor* descriptor, const uint8_t* data,
                                       int32_t count, int32_t* written) {
  const uint32_t result = serial::writeOn(bridge::currentBackend().get(), descriptor, data, count, written);
  if (bridge::tracing()) bridge::traceCall("MA101_WriteData", result, std::to_string(count) + " bytes");
  return result;
}

BRIDGE_EXPORT uint32_t MA101_ReadData(BridgeDescriptor* descriptor, uint8_t* buffer, int32_t count,
                                      int32_t* received) {
  const uint32_t result = serial::readOn(bridge::currentBackend().get(), descriptor, buffer, count, received);
  if (bridge::tracing()) {
    const int32_t got = received != nullptr ? *received : 0;
    bridge::traceCall("MA101_ReadData", result,
                      std::to_string(got) + " of " + std::to_string(count) + " bytes");
  }
  return result;
}

BRIDGE_EXPORT uint32_t MA101_ClearDevBuffer(BridgeDescriptor* descriptor) {
  const uint32_t result = serial::clearOn(bridge::currentBackend().get(), descriptor);
  bridge::traceCall("MA101_ClearDevBuffer", result);
  return result;
}

BRIDGE_EXPORT uint32_t MA101_DisconnectBridge(BridgeDescriptor* descriptor) {
  (void)descriptor;  // closing needs nothing from it; a null one still closes
  bridge::disconnect();
  bridge::traceCall("MA101_DisconnectBridge", veltrin::kBridgeOk);
  return veltrin::kBridgeOk;
}

// Optional beside the six: 1 when the program talks to the simulated machine
// rather than a real one, so that it can say so. A library without this
// export is a real one.
BRIDGE_EXPORT int32_t MA101_IsSimulated(BridgeDescriptor* descriptor) {
  (void)descriptor;  // the answer needs nothing from it
  return bridge::runsSimulatedMachine() ? 1 : 0;
}

// The exports keep the program's table types exactly.
static_assert(std::is_same_v<decltype(&MA101_ConnectBridge), veltrin::ConnectBridgeFn>);
static_assert(std::is_same_v<decltype(&MA101_SetMode), veltrin::SetModeFn>);
static_assert(std::is_same_v<decltype(&MA101_WriteData), veltrin::WriteDataFn>);
static_assert(std::is_same_v<decltype(&MA101_ReadData), veltrin::ReadDataFn>);
static_assert(std::is_same_v<decltype(&MA101_ClearDevBuffer), veltrin::ClearDevBufferFn>);
static_assert(std::is_same_v<decltype(&MA101_DisconnectBridge), veltrin::DisconnectBridgeFn>);
static_assert(std::is_same_v<decltype(&MA101_IsSimulated), veltrin::IsSimulatedFn>);
