// The six exported functions of BridgeMini.dll. They check their arguments,
// pick the open connection under a short lock and run the I/O outside it, so
// a disconnect on one thread never waits for a read on another. The texts of
// a trace line are built only while tracing: reads and writes run per byte
// of a reply and per frame.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#include "bridge/backend.h"
#include "bridge/baud_rates.h"
#include "bridge/bridge_codes.h"
#include "bridge/connection.h"
#include "bridge/trace.h"
#include "core/bridge_api.h"

using veltrin::BridgeDescriptor;
namespace bridge = veltrin::bridge;

#define BRIDGE_EXPORT extern "C" __declspec(dllexport)

BRIDGE_EXPORT uint32_t MA101_ConnectBridge(BridgeDescriptor* descriptor, int32_t deviceNumber) {
  if (descriptor == nullptr) return bridge::kBadArgument;
  (void)deviceNumber;  // one adapter per program; the number selects nothing
  return bridge::connect(*descriptor);
}

BRIDGE_EXPORT uint32_t MA101_SetMode(BridgeDescriptor* descriptor, const uint8_t* mode,
                                     int32_t length) {
  uint32_t result = bridge::kOk;
  if (descriptor == nullptr || mode == nullptr || length < 2) {
    result = bridge::kBadArgument;
  } else if (mode[1] >= bridge::kBaudRates.size()) {
    result = bridge::kBadBaudIndex;
  } else if (auto backend = bridge::currentBackend()) {
    result = backend->setBaudRate(bridge::kBaudRates[mode[1]]);
  } else {
    result = bridge::kNotConnected;
  }
  if (bridge::tracing()) {
    bridge::traceCall("MA101_SetMode", result,
                      mode != nullptr && length >= 2 ? "index " + std::to_string(mode[1]) : "");
  }
  return result;
}

BRIDGE_EXPORT uint32_t MA101_WriteData(BridgeDescriptor* descriptor, const uint8_t* data,
                                       int32_t count, int32_t* written) {
  uint32_t result = bridge::kOk;
  if (written != nullptr) *written = 0;
  if (descriptor == nullptr || count < 0 || (data == nullptr && count > 0)) {
    result = bridge::kBadArgument;
  } else if (auto backend = bridge::currentBackend()) {
    result = backend->write(data, count, descriptor->writeTimeoutMs);
    if (result == bridge::kOk && written != nullptr) *written = count;
  } else {
    result = bridge::kNotConnected;
  }
  if (bridge::tracing()) bridge::traceCall("MA101_WriteData", result, std::to_string(count) + " bytes");
  return result;
}

BRIDGE_EXPORT uint32_t MA101_ReadData(BridgeDescriptor* descriptor, uint8_t* buffer, int32_t count,
                                      int32_t* received) {
  uint32_t result = bridge::kOk;
  int32_t got = 0;
  if (descriptor == nullptr || received == nullptr || count < 0 ||
      (buffer == nullptr && count > 0)) {
    result = bridge::kBadArgument;
  } else if (auto backend = bridge::currentBackend()) {
    result = backend->read(buffer, count, descriptor->readTimeoutMs, got);
  } else {
    result = bridge::kNotConnected;
  }
  if (received != nullptr) *received = got;
  if (bridge::tracing()) {
    bridge::traceCall("MA101_ReadData", result,
                      std::to_string(got) + " of " + std::to_string(count) + " bytes");
  }
  return result;
}

BRIDGE_EXPORT uint32_t MA101_ClearDevBuffer(BridgeDescriptor* descriptor) {
  uint32_t result = bridge::kOk;
  if (descriptor == nullptr) {
    result = bridge::kBadArgument;
  } else if (auto backend = bridge::currentBackend()) {
    result = backend->clear();
  } else {
    result = bridge::kNotConnected;
  }
  bridge::traceCall("MA101_ClearDevBuffer", result);
  return result;
}

BRIDGE_EXPORT uint32_t MA101_DisconnectBridge(BridgeDescriptor* descriptor) {
  (void)descriptor;  // closing needs nothing from it; a null one still closes
  bridge::disconnect();
  bridge::traceCall("MA101_DisconnectBridge", bridge::kOk);
  return bridge::kOk;
}

// The exports keep the program's table types exactly.
static_assert(std::is_same_v<decltype(&MA101_ConnectBridge), veltrin::ConnectBridgeFn>);
static_assert(std::is_same_v<decltype(&MA101_SetMode), veltrin::SetModeFn>);
static_assert(std::is_same_v<decltype(&MA101_WriteData), veltrin::WriteDataFn>);
static_assert(std::is_same_v<decltype(&MA101_ReadData), veltrin::ReadDataFn>);
static_assert(std::is_same_v<decltype(&MA101_ClearDevBuffer), veltrin::ClearDevBufferFn>);
static_assert(std::is_same_v<decltype(&MA101_DisconnectBridge), veltrin::DisconnectBridgeFn>);
