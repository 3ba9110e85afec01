/*
 * Adapts one connection to the shared simulated machine: each call forwards to it with this
 * connection's closed flag, which shutdown sets before waking every waiting call.
 */
#include "bridge/simulated_connection.h"

#include "core/bridge_codes.h"

namespace veltrin::bridge {

uint32_t SimulatedConnection::setBaudRate(uint32_t bitsPerSecond) {
  if (closed_) return kBridgeNotConnected;
  machine_->setBaudRate(bitsPerSecond);
  return kBridgeOk;
}

uint32_t SimulatedConnection::write(const uint8_t* data, int32_t count, int32_t timeoutMs) {
  return machine_->write(data, count, timeoutMs, closed_);
}

uint32_t SimulatedConnection::read(uint8_t* buffer, int32_t count, int32_t timeoutMs,
                                   int32_t& received) {
  return machine_->read(buffer, count, timeoutMs, received, closed_);
}

uint32_t SimulatedConnection::clear() {
  if (closed_) return kBridgeNotConnected;
  machine_->clear();
  return kBridgeOk;
}

void SimulatedConnection::shutdown() {
  closed_ = true;
  // The flag is set first so that each call woken here sees it and returns.
  machine_->wakeAll();
}

}  // namespace veltrin::bridge
