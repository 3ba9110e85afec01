#include "testsupport/sim_bridge.h"

#include <algorithm>

namespace veltrin::testsupport {

SimBridge* SimBridge::current_ = nullptr;

SimBridge::SimBridge(VirtualClock& clock, sim::MachineModel& machine) : clock_(clock), machine_(machine) {
  api_.connectBridge = &SimBridge::connectBridge;
  api_.setMode = &SimBridge::setMode;
  api_.writeData = &SimBridge::writeData;
  api_.readData = &SimBridge::readData;
  api_.clearDevBuffer = &SimBridge::clearDevBuffer;
  api_.disconnectBridge = &SimBridge::disconnectBridge;
  current_ = this;
}

SimBridge::~SimBridge() {
  if (current_ == this) current_ = nullptr;
}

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
  if (call.result == kBridgeOk) self.open_ = true;
  return call.result;
}

uint32_t SimBridge::setMode(BridgeDescriptor* d, const uint8_t* mode, int32_t length) {
  SimBridge& self = *current_;
  BridgeCall& call = self.record(BridgeCall::Fn::SetMode, d);
  call.count = length;
  if (mode && length > 0) call.data.assign(mode, mode + length);
  if (!self.open_ || length < 2) {
    call.result = kSimNotOpen;
    return call.result;
  }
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
  if (!self.open_ || !self.machine_.plugged(self.clock_.nowUs())) {
    call.result = kSimWriteFailed;
    call.data = std::move(block);
    return kSimWriteFailed;
  }
  self.clock_.advanceBy(self.machine_.wireTimeUs(block.size()));
  const size_t delivered = block.empty() ? 0 : self.machine_.receive(block, self.clock_.nowUs());
  if (delivered < block.size()) {
    // The cable went in the middle of this write: the adapter vanished with
    // bytes still to send, so the write fails.
    call.result = kSimWriteFailed;
    call.endUs = self.clock_.nowUs();
    call.data = std::move(block);
    return kSimWriteFailed;
  }
  if (written) *written = count;
  call.endUs = self.clock_.nowUs();
  call.data = std::move(block);
  return kBridgeOk;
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
  const uint64_t deadline = self.clock_.nowUs() + uint64_t(std::max(d->readTimeoutMs, 0)) * 1000;
  Bytes got;
  for (;;) {
    const Bytes part = self.machine_.transmit(wanted - got.size(), self.clock_.nowUs());
    got.insert(got.end(), part.begin(), part.end());
    if (got.size() >= wanted) break;
    const auto next = self.machine_.nextByteTimeUs();
    if (!next || *next > deadline || (*next <= self.clock_.nowUs() && part.empty())) {
      self.clock_.advanceTo(deadline);
      break;
    }
    self.clock_.advanceTo(*next);
  }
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
  self.machine_.discardArrived(self.clock_.nowUs());
  return kBridgeOk;
}

uint32_t SimBridge::disconnectBridge(BridgeDescriptor* d) {
  SimBridge& self = *current_;
  self.record(BridgeCall::Fn::Disconnect, d);
  self.open_ = false;
  return kBridgeOk;
}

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
