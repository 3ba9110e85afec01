/*
 * Runs the adapter as an event loop on the caller's clock. Each public method first calls advance,
 * which replays three kinds of event in time order: the host's chunks reaching the machine, the
 * machine's bytes leaving the line, and scheduled stray bytes. It then handles a pulled cable and
 * releases USB packets. Bytes for the program move from inAdapter_ to readable_ in packets of at
 * most 62. Reply faults key on framesSeen_, the count of data frames the machine has logged, and
 * each fires once, guarded by its flag. lineFreeUs_ and lastInAdapterUs_ keep each direction first
 * in, first out.
 */
#include "sim/usb_adapter.h"

#include <algorithm>

namespace veltrin::sim {

namespace {

constexpr uint64_t kUsPerMs = 1000;

}  // namespace

UsbAdapter::UsbAdapter(MachineModel machine, AdapterConfig config)
    : machine_(std::move(machine)), config_(config) {
  // glitchAtMs counts from zero on the caller's clock: 250 schedules the byte at 250000 us, and
  // zero or less schedules nothing.
  if (config_.glitchAtMs > 0) strays_.emplace(uint64_t{config_.glitchAtMs} * kUsPerMs, config_.glitchByte);
}

void UsbAdapter::deliverToMachine(const Pending& chunk) {
  if (!machine_.plugged(chunk.dueUs) || machine_.receive(chunk.bytes, chunk.dueUs) < chunk.bytes.size()) {
    // The adapter went with the cable while it still held bytes to send.
    gone_ = true;
  }
}

// A new data frame taken by the machine arms the faults that follow it.
void UsbAdapter::watchFrames(uint64_t atUs) {
  const size_t frames = machine_.dataFrames().size();
  if (frames == framesSeen_) return;
  framesSeen_ = frames;
  // Armed once, when the frame count first reaches glitchAtBlock; the stray follows the delivery
  // of that frame by glitchAfterUs.
  if (!glitched_ && config_.glitchAtBlock > 0 && frames >= static_cast<size_t>(config_.glitchAtBlock)) {
    glitched_ = true;
    strays_.emplace(atUs + config_.glitchAfterUs, config_.glitchByte);
  }
}

void UsbAdapter::takeFromLine(uint64_t atUs, uint8_t byte, bool fromMachine) {
  uint64_t at = atUs;
  if (fromMachine && framesSeen_ > 0) {
    // The block number is the count of frames delivered so far, so these faults hit the first
    // machine byte taken off the line after frame N reached the machine; strays are never doubled
    // or held.
    const auto block = static_cast<int32_t>(framesSeen_);
    if (!doubled_ && config_.doubledReplyAtBlock == block) {
      doubled_ = true;
      strays_.emplace(atUs + uint64_t{config_.doubledReplyMs} * kUsPerMs, byte);
    }
    if (!held_ && config_.heldReplyAtBlock == block) {
      held_ = true;
      at += uint64_t{config_.heldReplyMs} * kUsPerMs;
    }
  }
  // A held byte delays every later byte too: nothing enters the adapter before the byte ahead of
  // it.
  at = std::max(at, lastInAdapterUs_);
  lastInAdapterUs_ = at;
  inAdapter_.push_back({at, byte});
}

// When the adapter next sends a packet of what it holds: at the timer's
// tick, or when the packet is full.
std::optional<uint64_t> UsbAdapter::nextPacketUs() const {
  if (inAdapter_.empty()) return std::nullopt;
  const uint64_t first = inAdapter_.front().atUs;
  const uint64_t period = uint64_t{config_.latencyTimerMs} * kUsPerMs;
  if (period == 0) return first;
  // Rounds up to the free-running timer's next tick: with a 16 ms timer, a byte in at 20000 us
  // goes at 32000, and one in at 32000 goes at once.
  const uint64_t tick = (first + period - 1) / period * period;
  // A full packet leaves when its 62nd byte arrives, if that is before the tick.
  if (inAdapter_.size() >= kUsbPacketBytes && inAdapter_[kUsbPacketBytes - 1].atUs <= tick) {
    return inAdapter_[kUsbPacketBytes - 1].atUs;
  }
  return tick;
}

void UsbAdapter::releasePackets(uint64_t nowUs) {
  for (auto at = nextPacketUs(); at && *at <= nowUs; at = nextPacketUs()) {
    for (size_t n = 0; n < kUsbPacketBytes && !inAdapter_.empty() && inAdapter_.front().atUs <= *at; ++n) {
      readable_.push_back(inAdapter_.front().byte);
      inAdapter_.pop_front();
    }
  }
}

void UsbAdapter::advance(uint64_t nowUs) {
  for (;;) {
    enum class Next { None, ToMachine, FromMachine, Stray } next = Next::None;
    uint64_t at = nowUs;
    if (!sending_.empty() && sending_.front().dueUs <= at) {
      next = Next::ToMachine;
      at = sending_.front().dueUs;
    }
    // Adding one when no earlier event was picked makes the test "at or before nowUs". Otherwise
    // it is strictly earlier, so a tie goes to the delivery first, then the machine's byte, then a
    // stray.
    if (const auto byteAt = machine_.nextByteTimeUs(); byteAt && *byteAt < at + (next == Next::None)) {
      next = Next::FromMachine;
      at = *byteAt;
    }
    if (!strays_.empty() && strays_.begin()->first < at + (next == Next::None)) {
      next = Next::Stray;
      at = strays_.begin()->first;
    }
    if (next == Next::None) break;
    switch (next) {
      case Next::ToMachine:
        deliverToMachine(sending_.front());
        sending_.pop_front();
        // Runs right after the delivery, so a glitch armed by this frame is scheduled before the
        // machine's next byte is taken.
        watchFrames(at);
        break;
      case Next::FromMachine: {
        const Bytes byte = machine_.transmit(1, at);
        if (byte.empty()) {
          machine_.discardArrived(at);  // sent into a pulled cable
        } else {
          takeFromLine(at, byte[0], true);
        }
        break;
      }
      case Next::Stray:
        takeFromLine(at, strays_.begin()->second, false);
        strays_.erase(strays_.begin());
        break;
      case Next::None:
        break;
    }
  }
  if (!machine_.plugged(nowUs)) {
    // Out with the cable goes the adapter, and everything it held.
    gone_ = gone_ || !sending_.empty() || !inAdapter_.empty();
    sending_.clear();
    inAdapter_.clear();
    readable_.clear();
  }
  releasePackets(nowUs);
}

bool UsbAdapter::write(const Bytes& bytes, uint64_t nowUs) {
  advance(nowUs);
  if (!healthy(nowUs)) return false;
  if (bytes.empty()) return true;
  // Chunks go out back to back: a write at 3000 us while the line is busy until 5000 starts at
  // 5000.
  lineFreeUs_ = std::max(nowUs, lineFreeUs_) + machine_.wireTimeUs(bytes.size());
  sending_.push_back({lineFreeUs_, bytes});
  return true;
}

uint64_t UsbAdapter::roomAtUs(size_t count, uint64_t nowUs) {
  advance(nowUs);
  size_t queued = 0;
  for (const auto& chunk : sending_) queued += chunk.bytes.size();
  uint64_t at = nowUs;
  for (const auto& chunk : sending_) {
    // Frees chunks oldest first until the new bytes fit: with 2000 bytes due at 10 and 2000 due at
    // 20, a 200-byte write fits at 10.
    if (queued + count <= kAdapterSendBufferBytes) break;
    queued -= chunk.bytes.size();
    at = chunk.dueUs;
  }
  return at;
}

uint64_t UsbAdapter::drainedAtUs(uint64_t nowUs) {
  advance(nowUs);
  return sending_.empty() ? nowUs : std::max(nowUs, sending_.back().dueUs);
}

bool UsbAdapter::healthy(uint64_t nowUs) {
  advance(nowUs);
  return !gone_ && machine_.plugged(nowUs);
}

Bytes UsbAdapter::read(size_t max, uint64_t nowUs) {
  advance(nowUs);
  Bytes out;
  while (out.size() < max && !readable_.empty()) {
    out.push_back(readable_.front());
    readable_.pop_front();
  }
  return out;
}

void UsbAdapter::clear(uint64_t nowUs) {
  advance(nowUs);
  readable_.clear();
  while (!inAdapter_.empty() && inAdapter_.front().atUs <= nowUs) inAdapter_.pop_front();
}

std::optional<uint64_t> UsbAdapter::nextEventUs(uint64_t nowUs) {
  advance(nowUs);
  std::optional<uint64_t> next = nextPacketUs();
  auto consider = [&next](std::optional<uint64_t> at) {
    if (at && (!next || *at < *next)) next = at;
  };
  if (!sending_.empty()) consider(sending_.front().dueUs);
  consider(machine_.nextByteTimeUs());
  if (!strays_.empty()) consider(strays_.begin()->first);
  return next;
}

void UsbAdapter::reopen(uint64_t nowUs) {
  advance(nowUs);
  // Strays and the one-shot fault flags survive a reopen; both line clocks restart at nowUs.
  gone_ = false;
  sending_.clear();
  inAdapter_.clear();
  readable_.clear();
  lastInAdapterUs_ = nowUs;
  lineFreeUs_ = nowUs;
}

}  // namespace veltrin::sim
