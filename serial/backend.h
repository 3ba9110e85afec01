#pragma once
// One open serial connection: a port, or the bridge library's simulated
// machine. Every method may be called from any thread at any time, also
// after shutdown(); none of them blocks longer than the time-out it is given.
#include <cstdint>

namespace veltrin::serial {

class Backend {
 public:
  virtual ~Backend() = default;
  // Sets the serial speed; the caller has checked the value.
  virtual uint32_t setBaudRate(uint32_t bitsPerSecond) = 0;
  // Sends all of `count` bytes within `timeoutMs`. No bytes: waits until
  // everything written has left the system for the line (a drain).
  virtual uint32_t write(const uint8_t* data, int32_t count, int32_t timeoutMs) = 0;
  // Waits until `count` bytes arrived or `timeoutMs` passed; `received` gets
  // the number placed in `buffer`.
  virtual uint32_t read(uint8_t* buffer, int32_t count, int32_t timeoutMs, int32_t& received) = 0;
  // Drops received bytes not yet read.
  virtual uint32_t clear() = 0;
  // Ends the connection: later and pending calls fail or give 0 bytes at once
  // (a pending read at the latest after its own time-out).
  virtual void shutdown() = 0;
};

}  // namespace veltrin::serial
