/*
 * Adapts one connection to the shared simulated machine. After shutdown, setBaudRate and clear
 * return kNotConnected themselves, while write and read hand closed_ to the machine to decide.
 */
#include "bridge/portable/simulated_connection.h"

#include "bridge/bridge_codes.h"

namespace veltrin::bridge {

uint32_t SimulatedConnection::setBaudRate(uint32_t bitsPerSecond) {
  if (closed_) return kNotConnected;
  machine_->setBaudRate(bitsPerSecond);
  return kOk;
}

uint32_t SimulatedConnection::write(const uint8_t* data, int32_t count, int32_t timeoutMs) {
  return machine_->write(data, count, timeoutMs, closed_);
}

uint32_t SimulatedConnection::read(uint8_t* buffer, int32_t count, int32_t timeoutMs,
                                   int32_t& received) {
  return machine_->read(buffer, count, timeoutMs, received, closed_);
}

uint32_t SimulatedConnection::clear() {
  if (closed_) return kNotConnected;
  machine_->clear();
  return kOk;
}

void SimulatedConnection::shutdown() {
  closed_ = true;
  // Waking the machine's waiters lets a read or write blocked on another thread see closed_ and
  // return.
  machine_->wakeAll();
}

}  // namespace veltrin::bridge
