#include "tools/machine_run.h"

#include <chrono>
#include <iterator>

#include "link/connect.h"
#include "link/link_texts.h"
#include "link/transport.h"
#include "package/package_key.h"
#include "tools/console_text.h"
#include "tools/exit_codes.h"
#include "tools/terminal_text.h"
#include "serial/port_bridge.h"
#include "upgrade/loader_codes.h"
#include "upgrade/run_limits.h"
#include "upgrade/upgrade_texts.h"
#include "upgrade/upgrade_run.h"

namespace veltrin::mubtool {

namespace {

using Clock = std::chrono::steady_clock;

int exitCodeOf(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Completed: return kExitSuccess;
    case RunOutcome::Refused: return kExitRefusedByCheck;
    case RunOutcome::DeviceLost: return kExitDeviceLost;
    case RunOutcome::CommunicationFailed: return kExitCommunicationFailed;
    case RunOutcome::RefusedByMachine: return kExitRefusedByMachine;
    case RunOutcome::Stopped: return kExitStopped;
  }
  return kExitDeviceLost;
}

// The report's line for a completed run: "升级完成！" and the seconds, not
// the connection's progress texts before it.
std::string completionText(const std::string& panel) {
  const size_t at = panel.rfind(upgrade_texts::kCompletedPrefix);
  return at == std::string::npos ? panel : panel.substr(at);
}

class MachineRun {
 public:
  MachineRun(const std::string& port, const RunOptions& options, RunStatus& status,
             const std::atomic<bool>& interrupted)
      : binding_(state_.descriptor, port),
        host_(session_, options.answers, status, interrupted),
        session_{state_, serial::portBridgeApi(), host_},
        options_(options),
        status_(status) {
    report_.port = port;
    state_.descriptor.vendorId = kBridgeVendorId;
    state_.descriptor.productId = kBridgeProductId;
    state_.descriptor.readTimeoutMs = kInitialTimeoutMs;
    state_.descriptor.writeTimeoutMs = kInitialTimeoutMs;
    state_.companyCode = kCompanyCode;
    host_.setBaudIndex(options.baudIndex);
  }

  MachineReport identify() {
    stoppedText_ = upgrade_texts::kModelCheckStopped;
    if (connect()) writeBlock(session_, {upgrade_codes::kCancel});  // as after a model check
    return finish(kExitSuccess);
  }

  MachineReport upgrade(const PackageRecord& package) {
    stoppedText_ = upgrade_texts::kUpgradeStopped;
    if (!connect()) return finish(kExitSuccess);
    const RunReport run = runUpgrade(session_, package);
    report_.framesResent = run.framesResent;
    return finish(exitCodeOf(run.outcome));
  }

 private:
  // The connection sequence, bounded: the port must open (a busy one ends the
  // run at once) and the machine must answer within the time-out. The
  // engine itself would wait for as long as a user lets it.
  bool connect() {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(options_.connectTimeoutMs);
    host_.setWatch([&] {
      const uint32_t open = binding_.lastOpenCode();
      if (open == kBridgeDeviceInUse) return host_.stopRun(StopReason::PortInUse);
      // A port that is not there at all is a wrong name, not a machine
      // still being switched on.
      if (open == kBridgeNoDevice && !binding_.everOpened()) return host_.stopRun(StopReason::NoConnection);
      if (Clock::now() >= deadline) host_.stopRun(StopReason::NoConnection);
    });
    state_.running = 1;
    const bool connected = connectAndIdentify(session_) && state_.running == 1;
    host_.setWatch(nullptr);
    report_.identity = {host_.text(kMachineProgramNumber), host_.text(kMachineHardwareVersion),
                        host_.text(kMachineSoftwareVersion)};
    report_.identified = connected;
    if (connected) status_.setIdentity(identityLine(report_));
    return connected;
  }

  MachineReport finish(int code) {
    state_.running = 0;
    session_.bridge.disconnectBridge(&state_.descriptor);
    report_.elapsedSeconds = std::chrono::duration<double>(Clock::now() - started_).count();
    report_.detail = binding_.lastOpenDetail();
    report_.exitCode = code;
    report_.resultText = host_.text(kMessagePanel);
    if (code == kExitSuccess && report_.identified && stoppedText_ == upgrade_texts::kUpgradeStopped)
      report_.resultText = completionText(report_.resultText);
    // A stop that comes after the machine took the whole image (inside the
    // completion's own wait) changes nothing the machine holds.
    const bool finished = code == kExitSuccess && report_.identified;
    switch (finished ? StopReason::None : host_.stopReason()) {
      case StopReason::Interrupted:
        report_.exitCode = kExitStopped;
        report_.resultText = stoppedText_;
        break;
      case StopReason::PortInUse:
        report_.exitCode = kExitPortInUse;
        report_.resultText = link_texts::kDeviceNumberTaken;
        break;
      case StopReason::NoConnection:
        report_.exitCode = kExitConnectionFailed;
        if (binding_.lastOpenCode() == kBridgeNoDevice) report_.resultText = link_texts::kNoDevice;
        else report_.resultText = link_texts::kConnectFailed;
        break;
      case StopReason::None:
        if (!report_.identified) report_.exitCode = kExitConnectionFailed;
        break;
    }
    if (report_.exitCode == kExitSuccess && !report_.identified) report_.exitCode = kExitConnectionFailed;
    status_.finish(report_.exitCode, oneLine(gbkToUtf8(report_.resultText)));
    return report_;
  }

  ProgramState state_;
  serial::PortBinding binding_;
  ConsoleHost host_;
  Session session_;
  RunOptions options_;
  RunStatus& status_;
  MachineReport report_;
  const char* stoppedText_ = upgrade_texts::kUpgradeStopped;
  const Clock::time_point started_ = Clock::now();
};

}  // namespace

MachineReport upgradeMachine(const std::string& port, const PackageRecord& package, const RunOptions& options,
                             RunStatus& status, const std::atomic<bool>& interrupted) {
  return MachineRun(port, options, status, interrupted).upgrade(package);
}

MachineReport identifyMachine(const std::string& port, const RunOptions& options, RunStatus& status,
                              const std::atomic<bool>& interrupted) {
  return MachineRun(port, options, status, interrupted).identify();
}

Identity utf8Identity(const MachineIdentity& identity) {
  return identityFromGbk(identity.programNumber, identity.hardwareVersion, identity.softwareVersion);
}

std::string identityLine(const MachineReport& report) {
  return report.identified ? identityLine(utf8Identity(report.identity)) : std::string();
}

}  // namespace veltrin::mubtool
