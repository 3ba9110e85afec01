#pragma once
// One machine on one port, run on the same engine as the window program:
// the connection sequence, then (for an upgrade) the checks, exchange,
// transfer and end marker. Each run owns its program state, host and bridge
// connection, so runs on several ports go on side by side in threads.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "core/baud_rates.h"
#include "core/program_state.h"
#include "tools/console_host.h"
#include "tools/exit_codes.h"
#include "tools/identity.h"
#include "tools/system_facts.h"
#include "upgrade/package_checks.h"

namespace veltrin::mubtool {

// The commands that run on machines; each prints its own shape of result.
enum class MachineCommandKind { Identify, Check, Upgrade };

struct RunOptions {
  int baudIndex = kOpeningBaudIndex;  // index into the baud-rate table
  Answers answers;
  int32_t connectTimeoutMs = 30000;  // for the port and the machine's answer
  // A machine that runs the package's software version or a newer one is
  // left alone ("already current"), after its identity requests only.
  bool skipCurrent = false;
  // After the end marker: connect again (the machine restarts) and read the
  // identity; the run is verified only when it reports the package's
  // software version within the time-out.
  bool verify = false;
  int32_t verifyTimeoutMs = 60000;
};

using MachineIdentity = MachineTexts;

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
  std::optional<double> replyLatencyMs;  // the engine's figure for the data frames' replies
  // Why the port did not open, when no wait could cure it.
  OpenFailure openFailure = OpenFailure::Curable;
  // The start request went out and the run failed: the machine stays in its
  // loader until it is switched off and on.
  bool leftInLoader = false;
  bool alreadyCurrent = false;         // --skip-current left it alone
  std::optional<bool> verified;        // set by --verify
  std::optional<MachineIdentity> identityAfter;  // what it reported when verified
  std::optional<PackageVerdict> verdict;         // check: the window's checks on this machine
};

MachineReport upgradeMachine(const std::string& port, const PackageRecord& package, const RunOptions& options,
                             RunStatus& status, const std::atomic<bool>& interrupted);
MachineReport identifyMachine(const std::string& port, const RunOptions& options, RunStatus& status,
                              const std::atomic<bool>& interrupted);
// Identifies the machine and applies the window's checks, as an upgrade
// would, without ever sending the start request.
MachineReport checkMachine(const std::string& port, const PackageRecord& package, const RunOptions& options,
                           RunStatus& status, const std::atomic<bool>& interrupted);

Identity utf8Identity(const MachineIdentity& identity);
// "点钞机 / V1.0 / 2.05" in UTF-8, or empty before the identity was read.
std::string identityLine(const MachineReport& report);

}  // namespace veltrin::mubtool
