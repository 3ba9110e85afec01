#pragma once
// A line between the program and the simulated bridge that spoils the
// machine's reply to chosen data frames (counted from 1 in the order they
// are written): late, lost, repeated back to back, or preceded by noise; or
// loses the frame itself on its way to the machine. Bytes it holds count as
// arrived at their arrival time: a clear of the receive buffer drops those
// already there and leaves those still on the wire. Only one line is
// active at a time.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>

#include "core/bridge_api.h"
#include "core/bytes.h"
#include "testsupport/virtual_clock.h"

namespace veltrin::upgrade_test {

class ReplyLine {
 public:
  ReplyLine(const BridgeApi& inner, testsupport::VirtualClock& clock, uint64_t byteTimeUs)
      : inner_(inner), clock_(clock), byteTimeUs_(byteTimeUs) {
    current_ = this;
    api_ = inner;
    api_.writeData = &ReplyLine::writeData;
    api_.readData = &ReplyLine::readData;
    api_.clearDevBuffer = &ReplyLine::clearDevBuffer;
  }
  ~ReplyLine() { current_ = nullptr; }
  ReplyLine(const ReplyLine&) = delete;
  ReplyLine& operator=(const ReplyLine&) = delete;

  const BridgeApi& api() const { return api_; }
  // Data frames the program wrote, lost ones included.
  int framesWritten() const { return frames_; }

  // The reply arrives `delayUs` after the frame was written.
  void delayReply(int frame, uint64_t delayUs) { faults_[frame] = {Fault::Delay, delayUs, {}}; }
  // The machine took the frame; its reply never arrives.
  void loseReply(int frame) { faults_[frame] = {Fault::LoseReply, 0, {}}; }
  // The frame never reaches the machine (the write itself succeeds).
  void loseFrame(int frame) { faults_[frame] = {Fault::LoseFrame, 0, {}}; }
  // The reply arrives twice, the second right behind the first.
  void duplicateReply(int frame) { faults_[frame] = {Fault::Duplicate, 0, {}}; }
  // Bytes that are no reply code arrive just before the reply.
  void noiseBeforeReply(int frame, Bytes noise) { faults_[frame] = {Fault::Noise, 0, std::move(noise)}; }

 private:
  enum class Fault { Delay, LoseReply, LoseFrame, Duplicate, Noise };
  struct Spoil {
    Fault fault;
    uint64_t delayUs;
    Bytes noise;
  };
  struct Arrival {
    uint64_t atUs;
    uint8_t byte;
  };

  static uint32_t writeData(BridgeDescriptor* d, const uint8_t* data, int32_t count, int32_t* written) {
    ReplyLine& self = *current_;
    if (count != kFrameBytes) return self.inner_.writeData(d, data, count, written);
    ++self.frames_;
    const auto spoil = self.faults_.find(self.frames_);
    self.awaitingReply_ = spoil != self.faults_.end() ? &spoil->second : nullptr;
    if (self.awaitingReply_ && self.awaitingReply_->fault == Fault::LoseFrame) {
      // A write returns before its bytes are on the line, lost or not.
      if (written) *written = count;
      return kBridgeOk;
    }
    const uint32_t result = self.inner_.writeData(d, data, count, written);
    self.frameWrittenUs_ = self.clock_.nowUs();
    return result;
  }

  static uint32_t readData(BridgeDescriptor* d, uint8_t* buffer, int32_t count, int32_t* received) {
    ReplyLine& self = *current_;
    if (received) *received = 0;
    if (self.deliver(buffer, count, received)) return kBridgeOk;
    Bytes got(static_cast<size_t>(std::max(count, 0)));
    int32_t n = 0;
    const uint32_t result = self.inner_.readData(d, got.data(), count, &n);
    for (int32_t i = 0; i < n; ++i) self.arrive(got[static_cast<size_t>(i)]);
    self.deliver(buffer, count, received);
    return result;
  }

  static uint32_t clearDevBuffer(BridgeDescriptor* d) {
    ReplyLine& self = *current_;
    const uint64_t now = self.clock_.nowUs();
    self.held_.erase(std::remove_if(self.held_.begin(), self.held_.end(),
                                    [now](const Arrival& a) { return a.atUs <= now; }),
                     self.held_.end());
    return self.inner_.clearDevBuffer(d);
  }

  // A byte from the machine: the first one after a spoiled frame is its reply.
  void arrive(uint8_t byte) {
    const uint64_t now = clock_.nowUs();
    Spoil* spoil = awaitingReply_;
    awaitingReply_ = nullptr;
    if (!spoil) return hold(now, byte);
    switch (spoil->fault) {
      case Fault::Delay:
        return hold(frameWrittenUs_ + spoil->delayUs, byte);
      case Fault::LoseReply:
      case Fault::LoseFrame:
        return;
      case Fault::Duplicate:
        hold(now, byte);
        return hold(now + byteTimeUs_, byte);
      case Fault::Noise:
        for (uint8_t b : spoil->noise) hold(now, b);
        return hold(now, byte);
    }
  }

  void hold(uint64_t atUs, uint8_t byte) {
    auto at = std::upper_bound(held_.begin(), held_.end(), atUs,
                               [](uint64_t t, const Arrival& a) { return t < a.atUs; });
    held_.insert(at, Arrival{atUs, byte});
  }

  // Hands over the bytes that have arrived by now; false when there were none.
  bool deliver(uint8_t* buffer, int32_t count, int32_t* received) {
    int32_t n = 0;
    while (n < count && !held_.empty() && held_.front().atUs <= clock_.nowUs()) {
      buffer[n++] = held_.front().byte;
      held_.pop_front();
    }
    if (received) *received = n;
    return n > 0;
  }

  static constexpr int32_t kFrameBytes = 133;
  static inline ReplyLine* current_ = nullptr;
  const BridgeApi& inner_;
  testsupport::VirtualClock& clock_;
  uint64_t byteTimeUs_;
  BridgeApi api_;
  std::map<int, Spoil> faults_;
  Spoil* awaitingReply_ = nullptr;
  std::deque<Arrival> held_;
  int frames_ = 0;
  uint64_t frameWrittenUs_ = 0;
};

}  // namespace veltrin::upgrade_test
