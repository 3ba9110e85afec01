/*
 * Implements the scripted bridge. The constructor fills a BridgeApi with static callbacks and
 * records the instance in one static pointer, because the callbacks receive only a descriptor and
 * reach the live machine through it; so one machine exists at a time, and the destructor clears
 * the pointer. Opens and reads take their bytes from the fuzz input through next, which ends the
 * run once the input is spent. Writes and deliveries are logged with the virtual clock's time.
 * Bytes a read brought in but the caller did not take wait in pending_, until a later read takes
 * them or a clear or disconnect drops them.
 */
#include "scripted_machine.h"

#include <algorithm>

namespace veltrin::fuzz {

ScriptedMachine* ScriptedMachine::current_ = nullptr;

ScriptedMachine::ScriptedMachine(const uint8_t* data, size_t size, testsupport::VirtualClock& clock,
                                 ProgramState& state)
    : data_(data), size_(size), clock_(clock), state_(state) {
  api_.connectBridge = &ScriptedMachine::connectBridge;
  api_.setMode = &ScriptedMachine::setMode;
  api_.writeData = &ScriptedMachine::writeData;
  api_.readData = &ScriptedMachine::readData;
  api_.clearDevBuffer = &ScriptedMachine::clearDevBuffer;
  api_.disconnectBridge = &ScriptedMachine::disconnectBridge;
  current_ = this;
}

ScriptedMachine::~ScriptedMachine() { current_ = nullptr; }

// At the input's end this clears the running flag and returns false, and each caller then acts as
// a silent or absent machine.
bool ScriptedMachine::next(uint8_t& byte) {
  if (at_ >= size_) {
    runOut();
    return false;
  }
  byte = data_[at_++];
  return true;
}

void ScriptedMachine::runOut() { state_.running = 0; }

uint32_t ScriptedMachine::connectBridge(BridgeDescriptor*, int32_t) {
  ScriptedMachine& m = *current_;
  uint8_t c = 0;
  // Spent input reads as no device.
  if (!m.next(c)) return kBridgeNoDevice;
  if (c >= kOpenFailsBelow) return kBridgeOk;
  // A byte below 0x20 picks the fault by byte mod 3. For example, 0x05 gives 5 % 3 = 2, the third
  // code.
  static constexpr uint32_t kFaults[3] = {kBridgeNoDevice, kBridgeDeviceInUse, 0xE0000001u};
  return kFaults[c % 3];
}

uint32_t ScriptedMachine::setMode(BridgeDescriptor*, const uint8_t*, int32_t) { return kBridgeOk; }

uint32_t ScriptedMachine::writeData(BridgeDescriptor*, const uint8_t* data, int32_t count, int32_t* written) {
  ScriptedMachine& m = *current_;
  // A non-positive count or null data is logged as an empty write, yet written still reports
  // count.
  const size_t n = count > 0 && data != nullptr ? static_cast<size_t>(count) : 0;
  m.events_.push_back({LineEvent::Kind::Write, m.clock_.nowUs(), Bytes(data, data + n)});
  if (written != nullptr) *written = count;
  return kBridgeOk;
}

uint32_t ScriptedMachine::readData(BridgeDescriptor* d, uint8_t* buffer, int32_t count, int32_t* received) {
  ScriptedMachine& m = *current_;
  // A negative time-out counts as zero. Milliseconds become microseconds.
  const uint64_t timeoutUs = static_cast<uint64_t>(std::max(d->readTimeoutMs, 0)) * 1000;
  const size_t wanted = count > 0 ? static_cast<size_t>(count) : 0;
  // No new input is taken while earlier bytes are still pending.
  if (m.pending_.empty()) {
    uint8_t c = 0;
    if (!m.next(c) || (c & kReadSilent) != 0) {
      m.clock_.advanceBy(timeoutUs);
      if (received != nullptr) *received = 0;
      return kBridgeOk;
    }
    // With c = 0x08 and a 60 ms time-out, the clock moves 60000 * 8 / 16 = 30000 us.
    m.clock_.advanceBy(timeoutUs * (c & kReadDelayMask) / 16);
    uint8_t n = 0;
    if (m.next(n)) {
      // A count larger than the input left takes only what is left. A missing count byte leaves
      // nothing pending, so this read delivers nothing.
      const size_t take = std::min<size_t>(n, m.size_ - m.at_);
      m.pending_.assign(m.data_ + m.at_, m.data_ + m.at_ + take);
      m.at_ += take;
    }
  }
  // At most the requested count is delivered, and the rest stays pending.
  const size_t give = std::min(wanted, m.pending_.size());
  if (give > 0) {
    std::copy(m.pending_.begin(), m.pending_.begin() + static_cast<std::ptrdiff_t>(give), buffer);
    m.events_.push_back({LineEvent::Kind::Delivery, m.clock_.nowUs(),
                         Bytes(m.pending_.begin(), m.pending_.begin() + static_cast<std::ptrdiff_t>(give))});
    m.pending_.erase(m.pending_.begin(), m.pending_.begin() + static_cast<std::ptrdiff_t>(give));
  }
  if (received != nullptr) *received = static_cast<int32_t>(give);
  return kBridgeOk;
}

uint32_t ScriptedMachine::clearDevBuffer(BridgeDescriptor*) {
  current_->pending_.clear();
  return kBridgeOk;
}

uint32_t ScriptedMachine::disconnectBridge(BridgeDescriptor*) {
  current_->pending_.clear();
  return kBridgeOk;
}

}  // namespace veltrin::fuzz
