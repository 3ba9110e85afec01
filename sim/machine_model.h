#pragma once
// The simulated cash-handling machine: its side of the handshake, the
// identity requests and its upgrade loader, paced at the serial line's baud
// rate. Portable and deterministic: time is given by the caller in
// microseconds (a virtual clock in tests, a real clock in the bridge library
// and in machine-sim), so the same model serves all three.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/bytes.h"
#include "sim/machine_config.h"

namespace veltrin::sim {

class MachineModel {
 public:
  explicit MachineModel(MachineConfig config);

  // Serial speed of both directions; every byte takes 10 bits on the wire.
  void setBaudRate(uint32_t bitsPerSecond);
  // Wire time of `count` bytes at the current baud rate, in microseconds.
  uint64_t wireTimeUs(size_t count) const;

  // Host to machine: `bytes` have finished arriving at `nowUs`.
  void receive(const Bytes& bytes, uint64_t nowUs);
  // Machine to host: the bytes complete on the wire by `nowUs`, at most
  // `max`, removed from the machine's send queue.
  Bytes transmit(size_t max, uint64_t nowUs);
  // When the next queued byte is complete on the wire; nothing when the
  // machine has nothing to send.
  std::optional<uint64_t> nextByteTimeUs() const;
  // Drops the bytes already on the wire by `nowUs` and not yet taken.
  void discardArrived(uint64_t nowUs);

  // False while the simulated cable is pulled (fault injection); the bridge
  // then refuses to open and fails writes.
  bool plugged(uint64_t nowUs) const;

  // What the loader has written to flash so far, and whether it took the end
  // marker after the data.
  const Bytes& flashImage() const;
  bool upgradeFinished() const;
  // Every byte the machine has received, in order (tests look for 0x18).
  const Bytes& receivedLog() const;

  const MachineConfig& config() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace veltrin::sim
