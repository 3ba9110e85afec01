#pragma once
// The machine model on a real clock, shared by the threads that call the
// library: writes take their wire time at the chosen baud rate, reads wait
// until the wanted bytes are complete on the wire or the time-out passed.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/bytes.h"
#include "sim/machine_model.h"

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

  std::mutex mutex_;
  std::condition_variable changed_;
  sim::MachineModel model_;
  std::string dumpPath_;
  uint64_t originNs_;
  uint64_t lineFreeAtUs_ = 0;  // host-to-machine line busy until then
  bool imageDumped_ = false;
};

}  // namespace veltrin::bridge
