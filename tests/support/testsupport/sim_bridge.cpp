/*
 * Simulates a bridge: the static functions placed in a BridgeApi table forward to the instance in
 * current_, record each call, and pass bytes through the UsbAdapter to the machine model while
 * moving the virtual clock. Connect opens the machine's bridge and reopens the adapter; a write
 * waits only for buffer room, a zero-length write waits for the drain; a read loops over the
 * adapter's events until its count or the descriptor's read time-out; disconnect drains before
 * closing. Every table call needs a current SimBridge, and a read needs a non-null descriptor.
 */
#include "testsupport/sim_bridge.h"

#include <algorithm>

namespace veltrin::testsupport {

// The instance all table calls reach: the one constructed last, or the last given makeCurrent.
SimBridge* SimBridge::current_ = nullptr;

SimBridge::SimBridge(VirtualClock& clock, sim::MachineModel& machine)
    : clock_(clock), machine_(machine), adapter_(machine, machine.config().adapter) {
  api_.connectBridge = &SimBridge::connectBridge;
  api_.setMode = &SimBridge::setMode;
  api_.writeData = &SimBridge::writeData;
  api_.readData = &SimBridge::readData;
  api_.clearDevBuffer = &SimBridge::clearDevBuffer;
  api_.disconnectBridge = &SimBridge::disconnectBridge;
  current_ = this;
}

SimBridge::~SimBridge() {
  // Clears current_ only if it still points here, so destroying an older bridge leaves a newer
  // current one in place.
  if (current_ == this) current_ = nullptr;
}

// Returns a reset entry stamped with the descriptor's time-outs (0 when d is null) and the current
// time as start and end. With recording off, scratch_ is reused, so the reference holds only until
// the next call.
BridgeCall& SimBridge::record(BridgeCall::Fn fn, const BridgeDescriptor* d) {
  BridgeCall* call = &scratch_;
  if (recording_) {
    calls_.emplace_back();
    call = &calls_.back();
  }
  call->fn = fn;
  call->data.clear();
  call->count = 0;
  call->result = 0;
  call->readTimeoutMs = d ? d->readTimeoutMs : 0;
  call->writeTimeoutMs = d ? d->writeTimeoutMs : 0;
  call->startUs = clock_.nowUs();
  call->endUs = call->startUs;
  return *call;
}

uint32_t SimBridge::connectBridge(BridgeDescriptor* d, int32_t deviceNumber) {
  SimBridge& self = *current_;
  BridgeCall& call = self.record(BridgeCall::Fn::Connect, d);
  call.count = deviceNumber;
  call.result = self.machine_.openBridge(self.clock_.nowUs());
  // Only a kBridgeOk open marks the bridge open and reopens the adapter at this moment.
  if (call.result == kBridgeOk) {
    self.open_ = true;
    self.adapter_.reopen(self.clock_.nowUs());
  }
  return call.result;
}

uint32_t SimBridge::setMode(BridgeDescriptor* d, const uint8_t* mode, int32_t length) {
  SimBridge& self = *current_;
  BridgeCall& call = self.record(BridgeCall::Fn::SetMode, d);
  call.count = length;
  if (mode && length > 0) call.data.assign(mode, mode + length);
  // A closed bridge or a block shorter than two bytes gives kSimNotOpen, though the block is still
  // recorded.
  if (!self.open_ || length < 2) {
    call.result = kSimNotOpen;
    return call.result;
  }
  // mode[1] indexes kModeBaudRates, so 1 gives 9600; an index of 8 or more leaves the rate alone
  // and still returns 0.
  if (mode[1] < std::size(kModeBaudRates)) self.machine_.setBaudRate(kModeBaudRates[mode[1]]);
  return call.result;
}

uint32_t SimBridge::writeData(BridgeDescriptor* d, const uint8_t* data, int32_t count, int32_t* written) {
  SimBridge& self = *current_;
  BridgeCall& call = self.record(BridgeCall::Fn::Write, d);
  Bytes block;
  if (data && count > 0) block.assign(data, data + count);
  call.count = count;
  if (written) *written = 0;
  VirtualClock& clock = self.clock_;
  // A closed bridge fails the write without moving the clock.
  bool sent = self.open_;
  if (sent && block.empty()) {
    // A zero-length write is the drain: the clock jumps to when the adapter has emptied, and the
    // result is whether the adapter is still healthy then.
    clock.advanceTo(self.adapter_.drainedAtUs(clock.nowUs()));
    sent = self.adapter_.healthy(clock.nowUs());
  } else if (sent) {
    // Otherwise the clock moves only until the send buffer has room, so the write returns before
    // its bytes are on the line.
    clock.advanceTo(self.adapter_.roomAtUs(block.size(), clock.nowUs()));
    sent = self.adapter_.write(block, clock.nowUs());
  }
  call.result = sent ? kBridgeOk : kSimWriteFailed;
  // written gets the full count only on success; failed writes keep their bytes in the record, so
  // writes() includes them.
  if (sent && written) *written = count;
  call.endUs = clock.nowUs();
  call.data = std::move(block);
  return call.result;
}

uint32_t SimBridge::readData(BridgeDescriptor* d, uint8_t* buffer, int32_t count, int32_t* received) {
  SimBridge& self = *current_;
  BridgeCall& call = self.record(BridgeCall::Fn::Read, d);
  call.count = count;
  if (received) *received = 0;
  if (!self.open_) {
    call.result = kSimNotOpen;
    return kSimNotOpen;
  }
  const size_t wanted = static_cast<size_t>(std::max(count, 0));
  VirtualClock& clock = self.clock_;
  // For example a 120 ms time-out starting at t gives a deadline of t + 120000 µs; a negative
  // time-out means no wait.
  const uint64_t deadline = clock.nowUs() + uint64_t(std::max(d->readTimeoutMs, 0)) * 1000;
  Bytes got;
  for (;;) {
    const Bytes part = self.adapter_.read(wanted - got.size(), clock.nowUs());
    got.insert(got.end(), part.begin(), part.end());
    if (got.size() >= wanted || clock.nowUs() >= deadline) break;
    const auto next = self.adapter_.nextEventUs(clock.nowUs());
    // Jumps to the adapter's next event, at least 1 µs ahead so the loop moves on, never past the
    // deadline; with no event pending, straight to the deadline.
    clock.advanceTo(next ? std::min(std::max(*next, clock.nowUs() + 1), deadline) : deadline);
  }
  // Returns kBridgeOk even when fewer bytes came; callers learn the count from received.
  std::copy(got.begin(), got.end(), buffer);
  if (received) *received = static_cast<int32_t>(got.size());
  call.endUs = self.clock_.nowUs();
  call.data = std::move(got);
  return kBridgeOk;
}

uint32_t SimBridge::clearDevBuffer(BridgeDescriptor* d) {
  SimBridge& self = *current_;
  BridgeCall& call = self.record(BridgeCall::Fn::ClearBuffer, d);
  if (!self.open_) {
    call.result = kSimNotOpen;
    return call.result;
  }
  // Discards only bytes that have arrived by now; bytes still on the line arrive later.
  self.adapter_.clear(self.clock_.nowUs());
  return kBridgeOk;
}

uint32_t SimBridge::disconnectBridge(BridgeDescriptor* d) {
  SimBridge& self = *current_;
  BridgeCall& call = self.record(BridgeCall::Fn::Disconnect, d);
  // Closing a port waits until its output has left, as close(2) does.
  if (self.open_) {
    self.clock_.advanceTo(self.adapter_.drainedAtUs(self.clock_.nowUs()));
    self.adapter_.advance(self.clock_.nowUs());
  }
  call.endUs = self.clock_.nowUs();
  // Disconnect always returns kBridgeOk and leaves the bridge closed, whether or not it was open.
  self.open_ = false;
  return kBridgeOk;
}

// Drains appear here as empty blocks, in call order.
std::vector<Bytes> SimBridge::writes() const {
  std::vector<Bytes> out;
  for (const auto& c : calls_) {
    if (c.fn == BridgeCall::Fn::Write) out.push_back(c.data);
  }
  return out;
}

std::vector<BridgeCall> SimBridge::callsOf(BridgeCall::Fn fn) const {
  std::vector<BridgeCall> out;
  std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(out), [fn](const BridgeCall& c) { return c.fn == fn; });
  return out;
}

}  // namespace veltrin::testsupport
