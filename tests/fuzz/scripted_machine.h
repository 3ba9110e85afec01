#pragma once
// A bridge whose machine is a script: the fuzz input decides what every open
// returns and what every read delivers and when, on the virtual clock. The
// log of writes and deliveries lets a target check what the program claimed
// against what the machine said.
//
// Input, consumed call by call after a first byte that picks the command:
//   open:  one byte; below 0x20 the open fails (no device, in use, other
//          fault by the byte mod 3), otherwise it succeeds.
//   read:  one byte c; c & 0x80: nothing arrives within the read time-out.
//          Otherwise the bytes arrive after (c & 0x0F) sixteenths of the
//          time-out: a count byte, then that many bytes (at most the count
//          the program asked for; the rest stays for the next read).
// Writes always succeed and take no input. When the input runs out, the
// script stops the operation (as a stop click would) and the machine goes
// silent.
#include <cstdint>
#include <vector>

#include "core/bridge_api.h"
#include "core/bytes.h"
#include "core/program_state.h"
#include "testsupport/virtual_clock.h"

namespace veltrin::fuzz {

struct LineEvent {
  enum class Kind { Write, Delivery };
  Kind kind;
  uint64_t atUs;
  Bytes bytes;
};

inline constexpr uint8_t kOpenFailsBelow = 0x20;
inline constexpr uint8_t kReadSilent = 0x80;
inline constexpr uint8_t kReadDelayMask = 0x0F;

class ScriptedMachine {
 public:
  ScriptedMachine(const uint8_t* data, size_t size, testsupport::VirtualClock& clock, ProgramState& state);
  ~ScriptedMachine();
  ScriptedMachine(const ScriptedMachine&) = delete;
  ScriptedMachine& operator=(const ScriptedMachine&) = delete;

  const BridgeApi& api() const { return api_; }
  const std::vector<LineEvent>& events() const { return events_; }

 private:
  static uint32_t connectBridge(BridgeDescriptor* d, int32_t deviceNumber);
  static uint32_t setMode(BridgeDescriptor* d, const uint8_t* mode, int32_t length);
  static uint32_t writeData(BridgeDescriptor* d, const uint8_t* data, int32_t count, int32_t* written);
  static uint32_t readData(BridgeDescriptor* d, uint8_t* buffer, int32_t count, int32_t* received);
  static uint32_t clearDevBuffer(BridgeDescriptor* d);
  static uint32_t disconnectBridge(BridgeDescriptor* d);

  bool next(uint8_t& byte);
  void runOut();

  static ScriptedMachine* current_;
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  testsupport::VirtualClock& clock_;
  ProgramState& state_;
  Bytes pending_;  // bytes that arrived but were not yet read
  BridgeApi api_;
  std::vector<LineEvent> events_;
};

}  // namespace veltrin::fuzz
