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
#include <vector>

#include "core/bytes.h"
#include "sim/machine_config.h"

namespace veltrin::sim {

// One 133-byte data frame as the loader saw it.
struct DataFrameRecord {
  uint8_t blockNumber = 0;
  uint32_t flashBlock = 0;  // 1-based 128-byte block of the image it was taken for
  bool valid = false;       // SOH, complement and checksum all right
  bool flashed = false;     // written to flash at `flashBlock`
  bool repeatDropped = false;  // a dropsRepeats loader's repeat: answered ACK, not flashed
  BlockFault fault = BlockFault::None;  // the fault injected on this frame
  // The answer the loader sent (0x06, 0x15, 0x18, 0x04), or none; what
  // reached the host may differ (lostReply, garbledReply, ...).
  std::optional<uint8_t> reply;
};

// One identity frame that the loader received in answer to its request.
struct LoaderIdentityFrame {
  char request = 0;  // 'M', 'P' or 'F'
  Bytes frame;
  bool accepted = false;
};

class MachineModel {
 public:
  explicit MachineModel(MachineConfig config);

  // Serial speed of both directions; every byte takes 10 bits on the wire.
  void setBaudRate(uint32_t bitsPerSecond);
  uint32_t baudRate() const;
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
  // Pulls the cable at `nowUs` for `durationUs` (tests pull it at any moment).
  void unplugFor(uint64_t nowUs, uint64_t durationUs);
  // What opening the bridge returns at `nowUs`: 0, 0xE0000003 while the
  // cable is pulled, or the configured open failure while it lasts.
  uint32_t openBridge(uint64_t nowUs);

  // What the loader has written to flash so far, and whether it took the end
  // marker after the data.
  const Bytes& flashImage() const;
  bool upgradeFinished() const;
  // True from the start request 0x5E until the end marker.
  bool inLoader() const;
  // Every byte the machine has received, in order (tests look for 0x18).
  // Bytes lost on the line (lostFrame, a pulled cable) are not in it.
  const Bytes& receivedLog() const;
  // Every byte the machine has queued for sending, in order.
  const Bytes& sentLog() const;
  // The identity frames the loader received, and the texts it accepted.
  const std::vector<LoaderIdentityFrame>& loaderIdentityFrames() const;
  std::optional<std::string> loaderIdentity(char request) const;
  const std::vector<DataFrameRecord>& dataFrames() const;
  // Data frames lost on the way to the loader (the lostFrame fault).
  uint32_t lostFrames() const;

  const MachineConfig& config() const;

  // A garbled reply byte: never one of the loader's codes.
  static uint8_t garbled(uint8_t reply);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace veltrin::sim
