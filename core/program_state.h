#pragma once
// Program-wide state shared by the shell, the link, the upgrade run and run
// control. One instance lives for the whole process.
#include <cstdint>
#include <string>

#include "core/bridge_api.h"
#include "core/bytes.h"
#include "core/host.h"

namespace veltrin {

// What a successful package load leaves behind (texts are GBK, at most 128 bytes).
struct PackageRecord {
  std::string filePath;
  std::string programNumber;
  std::string hardwareVersion;
  std::string softwareVersion;
  Bytes image;
};

struct ProgramState {
  int32_t running = 0;        // 1 while a connection, upgrade or model check may go on
  int32_t packageLoaded = 0;  // 1 only after a load that passed every test
  int32_t timedOut = 0;       // set by every reply-timer tick
  BridgeDescriptor descriptor{};
  std::string companyCode;    // stored by the package key set-up
  PackageRecord package;
};

// Everything a command or a run works with.
struct Session {
  ProgramState& state;
  const BridgeApi& bridge;
  Host& host;
};

}  // namespace veltrin
