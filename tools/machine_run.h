#pragma once
// One machine on one port, run on the same engine as the window program:
// the connection sequence, then (for an upgrade) the checks, exchange,
// transfer and end marker. Each run owns its program state, host and bridge
// connection, so runs on several ports go on side by side in threads.
#include <atomic>
#include <cstdint>
#include <string>

#include "core/baud_rates.h"
#include "core/program_state.h"
#include "tools/console_host.h"
#include "tools/exit_codes.h"
#include "tools/identity.h"

namespace veltrin::mubtool {

struct RunOptions {
  int baudIndex = kOpeningBaudIndex;  // index into the baud-rate table
  Answers answers;
  int32_t connectTimeoutMs = 30000;  // for the port and the machine's answer
};

struct MachineIdentity {
  std::string programNumber;  // GBK, as the machine sent them
  std::string hardwareVersion;
  std::string softwareVersion;
};

struct MachineReport {
  std::string port;
  bool identified = false;
  MachineIdentity identity;
  // A MubtoolExit. Until a run sets it nothing is known of the machine, so
  // it starts as the worst outcome, never as success.
  int exitCode = kExitDeviceLost;
  std::string resultText;    // GBK: what the window would show
  std::string detail;        // the system's reason for a port failure, if any
  double elapsedSeconds = 0;
  int32_t framesResent = 0;
};

MachineReport upgradeMachine(const std::string& port, const PackageRecord& package, const RunOptions& options,
                             RunStatus& status, const std::atomic<bool>& interrupted);
MachineReport identifyMachine(const std::string& port, const RunOptions& options, RunStatus& status,
                              const std::atomic<bool>& interrupted);

Identity utf8Identity(const MachineIdentity& identity);
// "点钞机 / V1.0 / 2.05" in UTF-8, or empty before the identity was read.
std::string identityLine(const MachineReport& report);

}  // namespace veltrin::mubtool
