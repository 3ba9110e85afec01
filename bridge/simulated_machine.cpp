/*
 * Runs the machine model behind its USB adapter on the steady clock, in microseconds since
 * construction. The public methods take the one mutex; a write or read that must wait sleeps on
 * the condition variable, releasing the mutex, until an adapter time, a notify or a cancel. Once
 * the model reports the upgrade finished, the flash image goes once to the dump path, and finish
 * drains the adapter and writes the received log beside it.
 */
#include "bridge/simulated_machine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/bridge_codes.h"
#include "sim/dump_files.h"

namespace veltrin::bridge {

namespace {

using Clock = std::chrono::steady_clock;

uint64_t steadyNs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

}  // namespace

SimulatedMachine::SimulatedMachine(sim::MachineConfig config, std::string dumpPath)
    : model_(config), adapter_(model_, config.adapter), dumpPath_(std::move(dumpPath)), originNs_(steadyNs()) {
  model_.setBaudRate(model_.config().baudRate);
}

uint64_t SimulatedMachine::nowUs() const { return (steadyNs() - originNs_) / 1000; }

uint32_t SimulatedMachine::open() {
  const std::lock_guard<std::mutex> lock(mutex_);
  const uint64_t now = nowUs();
  const uint32_t result = model_.openBridge(now);
  // Only a successful open resets the adapter; a refused one leaves it as it was.
  if (result == kBridgeOk) adapter_.reopen(now);
  return result;
}

bool SimulatedMachine::waitUntil(std::unique_lock<std::mutex>& lock, uint64_t atUs, const CancelFlag& cancelled) {
  // Turns model time back into a steady-clock point, origin nanoseconds plus atUs times 1000; a
  // time already past returns at once.
  const auto deadline = Clock::time_point(std::chrono::nanoseconds(originNs_ + atUs * 1000));
  changed_.wait_until(lock, deadline, [&] { return cancelled.load(); });
  return !cancelled;
}

void SimulatedMachine::dumpWhenFinished() {
  if (!imageDumped_ && !dumpPath_.empty() && model_.upgradeFinished()) {
    // Set only when the file write succeeds, so a failed write is tried again at the next call.
    imageDumped_ = sim::writeBinaryFile(dumpPath_, model_.flashImage());
  }
}

void SimulatedMachine::setBaudRate(uint32_t bitsPerSecond) {
  const std::lock_guard<std::mutex> lock(mutex_);
  model_.setBaudRate(bitsPerSecond);
}

uint32_t SimulatedMachine::write(const uint8_t* data, int32_t count, int32_t timeoutMs,
                                 const CancelFlag& cancelled) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (cancelled) return kBridgeNotConnected;
  const uint64_t start = nowUs();
  if (!adapter_.healthy(start)) return kBridgeIoFailed;
  if (count <= 0) {
    // A drain: back when everything queued has left, or the adapter went.
    if (!waitUntil(lock, adapter_.drainedAtUs(start), cancelled)) return kBridgeNotConnected;
    const bool healthy = adapter_.healthy(nowUs());
    dumpWhenFinished();
    return healthy ? kBridgeOk : kBridgeIoFailed;
  }
  // A full send buffer holds the write until there is room, within its time-out.
  const uint64_t room = adapter_.roomAtUs(static_cast<size_t>(count), start);
  // Example: room at start+30000 µs with a 20 ms time-out passes start+20000, so the write fails
  // at once; a negative time-out counts as 0.
  if (room > start + static_cast<uint64_t>(std::max(timeoutMs, 0)) * 1000) return kBridgeWriteTimedOut;
  if (!waitUntil(lock, room, cancelled)) return kBridgeNotConnected;
  if (!adapter_.write(Bytes(data, data + count), nowUs())) return kBridgeIoFailed;
  dumpWhenFinished();
  changed_.notify_all();
  return kBridgeOk;
}

uint32_t SimulatedMachine::read(uint8_t* buffer, int32_t count, int32_t timeoutMs, int32_t& received,
                                const CancelFlag& cancelled) {
  received = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  if (cancelled) return kBridgeNotConnected;
  const uint64_t deadlineUs = nowUs() + static_cast<uint64_t>(std::max(timeoutMs, 0)) * 1000;
  for (;;) {
    const uint64_t now = nowUs();
    const Bytes arrived = adapter_.read(static_cast<size_t>(count - received), now);
    std::copy(arrived.begin(), arrived.end(), buffer + received);
    received += static_cast<int32_t>(arrived.size());
    dumpWhenFinished();
    // A zero time-out still makes one pass; every exit from the loop, cancel included, returns
    // success with the count in received.
    if (received == count || now >= deadlineUs || cancelled) break;
    const std::optional<uint64_t> next = adapter_.nextEventUs(now);
    // The wake is at least 1 µs after now and no later than the deadline, so the loop never spins
    // on one instant.
    const uint64_t wakeUs = next ? std::min(std::max(*next, now + 1), deadlineUs) : deadlineUs;
    changed_.wait_until(lock, Clock::time_point(std::chrono::nanoseconds(originNs_ + wakeUs * 1000)));
  }
  return kBridgeOk;
}

void SimulatedMachine::clear() {
  const std::lock_guard<std::mutex> lock(mutex_);
  adapter_.clear(nowUs());
}

void SimulatedMachine::wakeAll() {
  const std::lock_guard<std::mutex> lock(mutex_);
  changed_.notify_all();
}

void SimulatedMachine::finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  // What was written still goes out, as a closed port drains its output.
  const CancelFlag never{false};
  // Waits with a flag that is never set, so wakeAll cannot cut this drain short.
  waitUntil(lock, adapter_.drainedAtUs(nowUs()), never);
  adapter_.advance(nowUs());
  dumpWhenFinished();
  if (dumpPath_.empty()) return;
  const std::string text = sim::hexLines(model_.receivedLog());
  sim::writeBinaryFile(dumpPath_ + ".log", Bytes(text.begin(), text.end()));
}

Bytes SimulatedMachine::flashImage() {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Advancing first lets bytes due by now reach the model.
  adapter_.advance(nowUs());
  return model_.flashImage();
}

Bytes SimulatedMachine::receivedLog() {
  const std::lock_guard<std::mutex> lock(mutex_);
  adapter_.advance(nowUs());
  return model_.receivedLog();
}

}  // namespace veltrin::bridge
