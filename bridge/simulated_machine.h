#pragma once
// The machine model on a real clock behind its USB adapter (the settings'
// LatencyTimerMs and line faults), shared by the threads that call the
// library: a write returns once the adapter has its bytes (a write of 0
// bytes waits until they have left: a drain), reads wait until the wanted
// bytes reached the program or the time-out passed.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/bytes.h"
#include "sim/machine_model.h"
#include "sim/usb_adapter.h"

namespace veltrin::bridge {

// Set by a connection's shutdown; a call that sees it returns at once.
using CancelFlag = std::atomic<bool>;

class SimulatedMachine {
 public:
  // `dumpPath` (may be empty): where the flashed image goes when the upgrade
  // finishes; the received bytes go to `dumpPath` + ".log" at finish().
  SimulatedMachine(sim::MachineConfig config, std::string dumpPath);

  // What opening the bridge gives now: 0, or the model's open fault.
  uint32_t open();
  void setBaudRate(uint32_t bitsPerSecond);
  uint32_t write(const uint8_t* data, int32_t count, int32_t timeoutMs, const CancelFlag& cancelled);
  uint32_t read(uint8_t* buffer, int32_t count, int32_t timeoutMs, int32_t& received,
                const CancelFlag& cancelled);
  void clear();
  // Wakes every waiting call so it can see its cancel flag.
  void wakeAll();
  // Writes the received-bytes log (when a dump path is set).
  void finish();

  // For tests: copies taken under the lock.
  Bytes flashImage();
  Bytes receivedLog();

 private:
  uint64_t nowUs() const;
  // Waits until `atUs` or a cancel; false when cancelled.
  bool waitUntil(std::unique_lock<std::mutex>& lock, uint64_t atUs, const CancelFlag& cancelled);
  void dumpWhenFinished();

  std::mutex mutex_;
  std::condition_variable changed_;
  sim::MachineModel model_;
  sim::UsbAdapter adapter_;
  std::string dumpPath_;
  uint64_t originNs_;
  bool imageDumped_ = false;
};

}  // namespace veltrin::bridge
