#pragma once
// Loads a private copy of BridgeMini.dll from a fresh folder that holds the
// BridgeMini.ini a test writes, and binds the six functions.
#include <windows.h>

#include <string>

#include "core/bridge_api.h"

namespace veltrin::bridge::test {

class BridgeDll {
 public:
  // `iniText` is written beside the copy (no file when empty), with "{dir}"
  // replaced by the test folder (ending in a backslash). The environment's
  // port override is `portOverride` (cleared when null) while the copy is
  // loaded, and restored afterwards.
  explicit BridgeDll(const std::string& iniText, const char* portOverride = nullptr);
  ~BridgeDll();
  BridgeDll(const BridgeDll&) = delete;
  BridgeDll& operator=(const BridgeDll&) = delete;

  bool loaded() const { return module_ != nullptr; }
  const BridgeApi& api() const { return api_; }
  // The optional simulated-machine query, or null.
  IsSimulatedFn isSimulated() const { return isSimulated_; }
  // The test folder, with a trailing backslash (ANSI).
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  bool hadPortOverride_ = false;
  std::string previousPortOverride_;
  HMODULE module_ = nullptr;
  BridgeApi api_;
  IsSimulatedFn isSimulated_ = nullptr;
};

// A descriptor as the program fills it at start-up.
BridgeDescriptor startupDescriptor();
// Writes a whole file (nothing when it cannot be created).
void writeFile(const std::string& path, const std::string& content);
// Reads a whole file; empty when it does not exist.
std::string readFileText(const std::string& path);

DWORD millisSince(DWORD start);

// A write with the program's time-out of 20 ms a byte; the library's result.
uint32_t writeText(const BridgeApi& api, BridgeDescriptor& descriptor, const std::string& bytes);
// What arrived of `count` bytes within `timeoutMs`.
std::string readText(const BridgeApi& api, BridgeDescriptor& descriptor, int32_t count,
                     int32_t timeoutMs);

// A read pending on another thread (with `readTimeoutMs`) while `descriptor`
// disconnects: how long the disconnect and the read took, what the read got.
struct DisconnectDuringRead {
  uint32_t disconnectResult = 0;
  DWORD disconnectMs = 0;
  DWORD readMs = 0;
  int32_t received = -1;
};
DisconnectDuringRead disconnectWhileReading(const BridgeApi& api, BridgeDescriptor& descriptor,
                                            int32_t readTimeoutMs);

// What a storm of calls from several threads at once did to an open bridge.
struct ThreadStormResult {
  int badCounts = 0;  // count words outside 0..wanted
  DWORD elapsedMs = 0;
};
// `threads` threads each make `rounds` probe writes and reads with 20 ms
// time-outs; the first also disconnects, the second reconnects and the
// third clears the receive buffer now and then.
ThreadStormResult callFromThreadsAtOnce(const BridgeApi& api, int threads, int rounds);

}  // namespace veltrin::bridge::test
