#include "tools/machine_run.h"

#include <chrono>
#include <iterator>
#include <thread>

#include "link/connect.h"
#include "link/link_texts.h"
#include "link/transport.h"
#include "package/package_key.h"
#include "tools/console_text.h"
#include "tools/terminal_text.h"
#include "serial/port_bridge.h"
#include "tools/exit_codes.h"
#include "tools/run_texts.h"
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

// A port that failed to open (and may yet open: a machine being switched
// on, an adapter being plugged in) is tried again at this pace until the
// time-out, not in a tight loop.
constexpr auto kFailedOpenPause = std::chrono::milliseconds(50);
// --verify: the pause after the end marker before the port is opened again.
constexpr int32_t kRestartPauseUs = 1000000;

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

  MachineReport check(const PackageRecord& package) {
    stoppedText_ = upgrade_texts::kModelCheckStopped;
    if (!connect()) return finish(kExitSuccess);
    writeBlock(session_, {upgrade_codes::kCancel});
    const PackageVerdict verdict = judgePackage(report_.identity, package, false);
    report_.verdict = verdict;
    switch (verdict) {
      case PackageVerdict::Fits:
        return finishWith(kExitWouldUpgrade, run_texts::kWouldUpgrade);
      case PackageVerdict::SameVersion:
        return finishWith(kExitSuccess, run_texts::kRunsSameVersion);
      case PackageVerdict::OlderVersion:
        return finishWith(kExitSuccess, run_texts::kRunsNewerVersion);
      case PackageVerdict::HardwareMismatch:
        return finishWith(kExitRefusedByCheck, upgrade_texts::kHardwareMismatch);
      case PackageVerdict::ModelMismatch:
        return finishWith(kExitRefusedByCheck, upgrade_texts::kModelMismatch);
    }
    return finish(kExitConnectionFailed);
  }

  MachineReport upgrade(const PackageRecord& package) {
    stoppedText_ = upgrade_texts::kUpgradeStopped;
    if (!connect()) return finish(kExitSuccess);
    if (options_.skipCurrent) {
      const PackageVerdict verdict = judgePackage(report_.identity, package, false);
      if (verdict == PackageVerdict::SameVersion || verdict == PackageVerdict::OlderVersion) {
        report_.alreadyCurrent = true;
        return finishWith(kExitSuccess, run_texts::kAlreadyCurrent);
      }
    }
    // From here a read error is a lost line, at once: the run must not wait
    // out its reply limits on a port that fails every call.
    host_.setWatch([&] {
      if (binding_.lineFailed()) host_.stopRun(StopReason::LineLost);
    });
    const RunReport run = runUpgrade(session_, package);
    host_.setWatch(nullptr);
    report_.framesResent = run.framesResent;
    report_.replyLatencyMs = run.replyLatencyMs;
    const int code = exitCodeOf(run.outcome);
    if (code != kExitSuccess) {
      report_.leftInLoader = host_.loaderEntered();
      return finish(code);
    }
    if (!options_.verify) return finish(kExitSuccess);
    return verifyAfter(package);
  }

 private:
  // The connection sequence, bounded: the port must open (a busy one, and
  // one that cannot open whatever the wait, ends the run at once) and the
  // machine must answer within the time-out. The engine itself would wait
  // for as long as a user lets it. `afterUpgrade`: the machine restarts
  // after its upgrade, so its port may be missing for a while.
  bool connect(int32_t timeoutMs = -1, bool afterUpgrade = false) {
    if (timeoutMs < 0) timeoutMs = options_.connectTimeoutMs;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    host_.setWatch([&, afterUpgrade] {
      const uint32_t open = binding_.lastOpenCode();
      if (open == kBridgeDeviceInUse) return host_.stopRun(StopReason::PortInUse);
      if (open != kBridgeOk && !afterUpgrade && !binding_.everOpened()) {
        // A port that is not there at all is a wrong name, not a machine
        // still being switched on; one the user may not open, or that is
        // no terminal, stays so.
        const OpenFailure kind = classifyOpenFailure(binding_.lastOpenSystemError());
        if (open == kBridgeNoDevice || kind != OpenFailure::Curable) {
          report_.openFailure = kind;
          return host_.stopRun(open == kBridgeNoDevice ? StopReason::NoConnection : StopReason::PortRefused);
        }
      }
      if (Clock::now() >= deadline) return host_.stopRun(StopReason::NoConnection);
      if (open != kBridgeOk) std::this_thread::sleep_for(kFailedOpenPause);
    });
    state_.running = 1;
    const bool connected = connectAndIdentify(session_) && state_.running == 1;
    host_.setWatch(nullptr);
    const MachineIdentity identity{host_.text(kMachineProgramNumber), host_.text(kMachineHardwareVersion),
                                   host_.text(kMachineSoftwareVersion)};
    if (afterUpgrade) {
      if (connected) report_.identityAfter = identity;
      return connected;
    }
    report_.identity = identity;
    report_.identified = connected;
    if (connected) status_.setIdentity(identityLine(report_));
    return connected;
  }

  // The machine took the end marker; it restarts and must come back with
  // the package's software version.
  MachineReport verifyAfter(const PackageRecord& package) {
    const std::string completed = completionText(host_.text(kMessagePanel));
    // A stop that came as the run completed: there is nothing to wait for.
    if (host_.stopReason() == StopReason::Interrupted) return finishWith(kExitStopped, upgrade_texts::kUpgradeStopped);
    if (host_.stopReason() != StopReason::None) {
      report_.verified = false;
      return finishWith(kExitNotVerified, completed + "\r\n" + run_texts::kNotVerifiedSilent);
    }
    state_.running = 0;
    session_.bridge.disconnectBridge(&state_.descriptor);
    // Not a word to the machine while it leaves its loader and restarts.
    host_.pumpWait(kRestartPauseUs);
    if (host_.stopReason() == StopReason::Interrupted) return finishWith(kExitStopped, upgrade_texts::kUpgradeStopped);
    const bool connected = connect(options_.verifyTimeoutMs - kRestartPauseUs / 1000, true);
    if (connected) writeBlock(session_, {upgrade_codes::kCancel});  // as after a model check
    if (host_.stopReason() == StopReason::Interrupted) return finish(kExitStopped);
    report_.verified = connected && report_.identityAfter->softwareVersion == package.softwareVersion;
    if (*report_.verified) return finishWith(kExitSuccess, completed + "\r\n" + run_texts::kVerified);
    if (!connected) return finishWith(kExitNotVerified, completed + "\r\n" + run_texts::kNotVerifiedSilent);
    return finishWith(kExitNotVerified,
                      completed + "\r\n" + run_texts::kNotVerifiedVersion + report_.identityAfter->softwareVersion);
  }

  // The run ends here with a result of mubtool's own, whatever stop came
  // after the last step that counts.
  MachineReport finishWith(int code, const std::string& text) {
    closeRun();
    report_.exitCode = code;
    report_.resultText = text;
    return report_;
  }

  void closeRun() {
    state_.running = 0;
    session_.bridge.disconnectBridge(&state_.descriptor);
    report_.elapsedSeconds = std::chrono::duration<double>(Clock::now() - started_).count();
  }

  MachineReport finish(int code) {
    closeRun();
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
      case StopReason::PortRefused:
        report_.exitCode = kExitConnectionFailed;
        report_.resultText = link_texts::kOtherDeviceError;
        break;
      case StopReason::LineLost:
        report_.exitCode = kExitDeviceLost;
        report_.resultText = upgrade_texts::kDeviceLostPanel;
        break;
      case StopReason::None:
        if (!report_.identified) report_.exitCode = kExitConnectionFailed;
        break;
    }
    if (report_.exitCode == kExitSuccess && !report_.identified) report_.exitCode = kExitConnectionFailed;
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

// Whatever way the run ended, the display learns its outcome at once.
MachineReport published(MachineReport report, RunStatus& status) {
  status.finish(report.exitCode, oneLine(gbkToUtf8(report.resultText)));
  return report;
}

}  // namespace

MachineReport upgradeMachine(const std::string& port, const PackageRecord& package, const RunOptions& options,
                             RunStatus& status, const std::atomic<bool>& interrupted) {
  return published(MachineRun(port, options, status, interrupted).upgrade(package), status);
}

MachineReport identifyMachine(const std::string& port, const RunOptions& options, RunStatus& status,
                              const std::atomic<bool>& interrupted) {
  return published(MachineRun(port, options, status, interrupted).identify(), status);
}

MachineReport checkMachine(const std::string& port, const PackageRecord& package, const RunOptions& options,
                           RunStatus& status, const std::atomic<bool>& interrupted) {
  return published(MachineRun(port, options, status, interrupted).check(package), status);
}

Identity utf8Identity(const MachineIdentity& identity) {
  return identityFromGbk(identity.programNumber, identity.hardwareVersion, identity.softwareVersion);
}

std::string identityLine(const MachineReport& report) {
  return report.identified ? identityLine(utf8Identity(report.identity)) : std::string();
}

}  // namespace veltrin::mubtool
