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
    : model_(std::move(config)), dumpPath_(std::move(dumpPath)), originNs_(steadyNs()) {
  model_.setBaudRate(model_.config().baudRate);
}

uint64_t SimulatedMachine::nowUs() const { return (steadyNs() - originNs_) / 1000; }

uint32_t SimulatedMachine::open() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return model_.openBridge(nowUs());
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
  if (!model_.plugged(start)) return kBridgeIoFailed;
  if (count == 0) return kBridgeOk;
  // Bytes queue behind a write still on the wire from another thread; what
  // cannot leave within the time-out is not sent.
  const uint64_t lineFree = std::max(start, lineFreeAtUs_);
  const uint64_t limit = start + static_cast<uint64_t>(std::max(timeoutMs, 0)) * 1000;
  const uint64_t perByte = std::max<uint64_t>(model_.wireTimeUs(1), 1);
  size_t fits = static_cast<size_t>(count);
  if (lineFree + model_.wireTimeUs(fits) > limit) {
    fits = limit > lineFree ? static_cast<size_t>((limit - lineFree) / perByte) : 0;
    fits = std::min(fits, static_cast<size_t>(count));
  }
  const uint64_t doneUs = lineFree + model_.wireTimeUs(fits);
  lineFreeAtUs_ = doneUs;
  const auto deadline = Clock::time_point(std::chrono::nanoseconds(originNs_ + doneUs * 1000));
  changed_.wait_until(lock, deadline, [&] { return cancelled.load(); });
  if (cancelled) return kBridgeNotConnected;
  if (!model_.plugged(nowUs())) return kBridgeIoFailed;
  const size_t delivered = fits > 0 ? model_.receive(Bytes(data, data + fits), nowUs()) : 0;
  // The cable went in the middle of this write: the adapter vanished with
  // bytes still to send, so the write fails.
  if (delivered < fits) return kBridgeIoFailed;
  if (!imageDumped_ && !dumpPath_.empty() && model_.upgradeFinished()) {
    imageDumped_ = sim::writeBinaryFile(dumpPath_, model_.flashImage());
  }
  changed_.notify_all();
  return fits == static_cast<size_t>(count) ? kBridgeOk : kBridgeWriteTimedOut;
}

uint32_t SimulatedMachine::read(uint8_t* buffer, int32_t count, int32_t timeoutMs, int32_t& received,
                                const CancelFlag& cancelled) {
  received = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  if (cancelled) return kBridgeNotConnected;
  const uint64_t deadlineUs = nowUs() + static_cast<uint64_t>(std::max(timeoutMs, 0)) * 1000;
  for (;;) {
    const uint64_t now = nowUs();
    const Bytes arrived = model_.transmit(static_cast<size_t>(count - received), now);
    std::copy(arrived.begin(), arrived.end(), buffer + received);
    received += static_cast<int32_t>(arrived.size());
    if (received == count || now >= deadlineUs || cancelled) break;
    const std::optional<uint64_t> next = model_.nextByteTimeUs();
    const uint64_t wakeUs = next ? std::min(std::max(*next, now + 1), deadlineUs) : deadlineUs;
    changed_.wait_until(lock, Clock::time_point(std::chrono::nanoseconds(originNs_ + wakeUs * 1000)));
  }
  return kBridgeOk;
}

void SimulatedMachine::clear() {
  const std::lock_guard<std::mutex> lock(mutex_);
  model_.discardArrived(nowUs());
}

void SimulatedMachine::wakeAll() {
  const std::lock_guard<std::mutex> lock(mutex_);
  changed_.notify_all();
}

void SimulatedMachine::finish() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (dumpPath_.empty()) return;
  const std::string text = sim::hexLines(model_.receivedLog());
  sim::writeBinaryFile(dumpPath_ + ".log", Bytes(text.begin(), text.end()));
}

Bytes SimulatedMachine::flashImage() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return model_.flashImage();
}

Bytes SimulatedMachine::receivedLog() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return model_.receivedLog();
}

}  // namespace veltrin::bridge
