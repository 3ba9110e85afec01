/*
 * Checks the arguments of the four calls that act on an open connection, then passes them to the
 * Backend, taking the time-outs from the descriptor. Argument faults are checked before the
 * connection, so a malformed call gives kBridgeBadArgument even when `backend` is null.
 */
#include "serial/bridge_calls.h"

#include "core/baud_rates.h"

namespace veltrin::serial {

uint32_t setModeOn(Backend* backend, const BridgeDescriptor* descriptor, const uint8_t* mode, int32_t length) {
  if (descriptor == nullptr || mode == nullptr || length < 2) return kBridgeBadArgument;
  // mode[1] indexes kBaudRates; an index past its end gives kBridgeBadBaudIndex, again before the
  // connection is asked about.
  if (mode[1] >= kBaudRates.size()) return kBridgeBadBaudIndex;
  if (backend == nullptr) return kBridgeNotConnected;
  return backend->setBaudRate(kBaudRates[mode[1]]);
}

uint32_t writeOn(Backend* backend, BridgeDescriptor* descriptor, const uint8_t* data, int32_t count,
                 int32_t* written) {
  // Zeroed first so every failure reports 0 bytes; set to `count` only on kBridgeOk, as
  // Backend::write sends all bytes or fails.
  if (written != nullptr) *written = 0;
  if (descriptor == nullptr || count < 0 || (data == nullptr && count > 0)) return kBridgeBadArgument;
  if (backend == nullptr) return kBridgeNotConnected;
  const uint32_t result = backend->write(data, count, descriptor->writeTimeoutMs);
  if (result == kBridgeOk && written != nullptr) *written = count;
  return result;
}

uint32_t readOn(Backend* backend, BridgeDescriptor* descriptor, uint8_t* buffer, int32_t count,
                int32_t* received) {
  int32_t got = 0;
  uint32_t result = kBridgeBadArgument;
  if (descriptor != nullptr && received != nullptr && count >= 0 && (buffer != nullptr || count == 0)) {
    result = backend != nullptr ? backend->read(buffer, count, descriptor->readTimeoutMs, got) : kBridgeNotConnected;
  }
  // `received` is always written when given, 0 for a bad argument or no connection.
  if (received != nullptr) *received = got;
  return result;
}

uint32_t clearOn(Backend* backend, const BridgeDescriptor* descriptor) {
  if (descriptor == nullptr) return kBridgeBadArgument;
  if (backend == nullptr) return kBridgeNotConnected;
  return backend->clear();
}

}  // namespace veltrin::serial
