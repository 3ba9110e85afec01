#pragma once
// A BridgeApi bound to a MachineModel on the virtual clock, through the USB
// adapter of the machine's settings (sim/usb_adapter.h). Writes return at
// once unless the adapter's send buffer is full; a write of 0 bytes waits
// until everything queued is through the line (a drain) and fails when the
// adapter went meanwhile. Reads wait (moving the clock) until the wanted
// count has arrived or the descriptor's read time-out has passed. Opening gives
// 0xE0000003 while the cable is pulled and the model's scripted open
// failures; writes fail while pulled, before an open or after a disconnect,
// and when the cable goes in the middle of them (unplugOn=byte);
// reads then give 0 bytes. Every call is recorded with the descriptor's
// time-out fields as the call saw them.
//
// The table holds plain function pointers, so they reach the instance made
// current last (the newest SimBridge is current until it is destroyed).
#include <cstdint>
#include <vector>

#include "core/bridge_api.h"
#include "core/bytes.h"
#include "sim/machine_model.h"
#include "sim/usb_adapter.h"
#include "testsupport/virtual_clock.h"

namespace veltrin::testsupport {

// What a write returns when the device is gone.
inline constexpr uint32_t kSimWriteFailed = 0xE000000Eu;
// What a read or a clear returns on a closed bridge (callers ignore it).
inline constexpr uint32_t kSimNotOpen = 0xE0000004u;
// Serial speeds of the mode block's index 0 to 7.
inline constexpr uint32_t kModeBaudRates[8] = {4800, 9600, 19200, 38400, 51200, 57600, 102400, 115200};

struct BridgeCall {
  enum class Fn { Connect, SetMode, Write, Read, ClearBuffer, Disconnect };
  Fn fn;
  Bytes data;              // bytes written, bytes read, or the mode block
  int32_t count = 0;       // the count argument (device number for Connect)
  int32_t readTimeoutMs = 0;
  int32_t writeTimeoutMs = 0;
  uint32_t result = 0;
  uint64_t startUs = 0;
  uint64_t endUs = 0;
};

class SimBridge {
 public:
  SimBridge(VirtualClock& clock, sim::MachineModel& machine);
  ~SimBridge();
  SimBridge(const SimBridge&) = delete;
  SimBridge& operator=(const SimBridge&) = delete;

  const BridgeApi& api() const { return api_; }
  void makeCurrent() { current_ = this; }

  bool isOpen() const { return open_; }
  // Off: calls are no longer kept (long soaks make millions of them).
  void setRecording(bool on) { recording_ = on; }
  const std::vector<BridgeCall>& calls() const { return calls_; }
  // Every block the program wrote, in order (failed writes included).
  std::vector<Bytes> writes() const;
  std::vector<BridgeCall> callsOf(BridgeCall::Fn fn) const;
  size_t countCalls(BridgeCall::Fn fn) const { return callsOf(fn).size(); }

 private:
  static uint32_t connectBridge(BridgeDescriptor* d, int32_t deviceNumber);
  static uint32_t setMode(BridgeDescriptor* d, const uint8_t* mode, int32_t length);
  static uint32_t writeData(BridgeDescriptor* d, const uint8_t* data, int32_t count, int32_t* written);
  static uint32_t readData(BridgeDescriptor* d, uint8_t* buffer, int32_t count, int32_t* received);
  static uint32_t clearDevBuffer(BridgeDescriptor* d);
  static uint32_t disconnectBridge(BridgeDescriptor* d);

  BridgeCall& record(BridgeCall::Fn fn, const BridgeDescriptor* d);

  static SimBridge* current_;
  VirtualClock& clock_;
  sim::MachineModel& machine_;
  sim::UsbAdapter adapter_;
  BridgeApi api_;
  bool open_ = false;
  std::vector<BridgeCall> calls_;
  bool recording_ = true;
  BridgeCall scratch_;  // the call being made while not recording
};

}  // namespace veltrin::testsupport
