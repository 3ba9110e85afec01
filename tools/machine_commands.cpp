#include "tools/machine_commands.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "core/bridge_api.h"
#include "serial/port_list.h"
#include "tools/audit_log.h"
#include "tools/cli_options.h"
#include "tools/command_texts.h"
#include "tools/console_text.h"
#include "tools/interrupt.h"
#include "tools/json_lines.h"
#include "tools/json_text.h"
#include "tools/live_progress_lines.h"
#include "tools/package_file.h"
#include "tools/package_trust.h"
#include "tools/ports_table.h"
#include "tools/run_notes.h"
#include "tools/run_report.h"
#include "tools/system_facts.h"
#include "tools/terminal_text.h"

namespace veltrin::mubtool {

namespace {

// How often the progress lines are looked at while the runs go on.
constexpr auto kProgressPoll = std::chrono::milliseconds(50);

std::string hex4(int32_t value) {
  char text[8];
  std::snprintf(text, sizeof(text), "%04X", static_cast<unsigned>(value & 0xFFFF));
  return text;
}

MubtoolResult noAdapter() {
  return failure(kExitConnectionFailed, "no bridge adapter (USB " + hex4(kBridgeVendorId) + ":" +
                                            hex4(kBridgeProductId) + ") is connected");
}

// "auto" becomes every bridge adapter present now; other names stay. False
// with `error` set when auto finds none, or when two names are one port.
bool resolvePorts(std::vector<std::string>& ports, MubtoolResult& failed) {
  if (std::find(ports.begin(), ports.end(), "auto") != ports.end()) {
    const std::vector<std::string> adapters = serial::bridgePortNames(serial::listSerialPorts());
    std::vector<std::string> resolved;
    for (const std::string& port : ports) {
      if (port != "auto") resolved.push_back(port);
      else resolved.insert(resolved.end(), adapters.begin(), adapters.end());
    }
    std::sort(resolved.begin(), resolved.end());
    resolved.erase(std::unique(resolved.begin(), resolved.end()), resolved.end());
    ports = std::move(resolved);
    if (ports.empty()) {
      failed = noAdapter();
      return false;
    }
  }
  // Two names of one device (a by-id link and its ttyUSB node) would run
  // two sessions over one line.
  std::map<std::string, std::string> seen;
  for (const std::string& port : ports) {
    const auto [at, added] = seen.emplace(canonicalPortName(port), port);
    if (!added) {
      failed = failure(kExitUsageOrIo, at->second + " and " + port + " are the same port");
      return false;
    }
  }
  return true;
}

int worstCode(const std::vector<MachineReport>& reports) {
  int worst = kExitSuccess;
  for (const MachineReport& r : reports) worst = std::max(worst, r.exitCode);
  return worst;
}

// Runs `run` on every port at once, each in its own thread, with the
// progress lines on standard error; `finished` is called (from the run's
// thread) as soon as that machine's run ends.
std::vector<MachineReport> runOnPorts(const std::vector<std::string>& ports, uint64_t imageBytes,
                                      const std::function<MachineReport(const std::string&, RunStatus&)>& run,
                                      const std::function<void(const MachineReport&)>& finished,
                                      const std::function<void(const std::vector<WatchedRun>&)>& watch) {
  const size_t count = ports.size();
  std::vector<std::unique_ptr<RunStatus>> statuses;
  std::vector<WatchedRun> watched;
  for (const std::string& port : ports) {
    statuses.push_back(std::make_unique<RunStatus>());
    watched.push_back({port, statuses.back().get()});
  }
  std::vector<MachineReport> reports(count);
  std::atomic<size_t> done{0};
  std::vector<std::thread> threads;
  for (size_t n = 0; n < count; ++n) {
    threads.emplace_back([&, n] {
      useShortSleeps();
      reports[n] = run(ports[n], *statuses[n]);
      finished(reports[n]);
      ++done;
    });
  }
  LiveProgressLines progress(watched, imageBytes, errorStreamIsTerminal());
  while (done < count) {
    progress.refresh();
    if (watch) watch(watched);
    std::this_thread::sleep_for(kProgressPoll);
  }
  for (std::thread& thread : threads) thread.join();
  progress.finish();
  return reports;
}

}  // namespace

std::string portsUsage() { return command_texts::kPortsUsage; }
std::string identifyUsage() {
  return command_texts::kIdentifyUsage + machineOptionsHelp() + command_texts::kIdentifyOptions;
}
std::string upgradeUsage() {
  return command_texts::kUpgradeUsage + machineOptionsHelp() + command_texts::kUpgradeOptions +
         command_texts::kTrustedKeysHelp;
}
std::string checkUsage() {
  return command_texts::kCheckUsage + machineOptionsHelp() + command_texts::kCheckOptions +
         command_texts::kTrustedKeysHelp;
}
std::string udevRuleUsage() { return command_texts::kUdevRuleUsage; }

MubtoolResult udevRuleCommand(const std::vector<std::string>& args) {
  if (args.size() > 1) return usageFailure("udev-rule takes no options", udevRuleUsage());
  MubtoolResult r;
  r.exitCode = kExitSuccess;
  char rule[400];
  std::snprintf(rule, sizeof(rule), command_texts::kUdevRule, static_cast<unsigned>(kBridgeVendorId),
                static_cast<unsigned>(kBridgeProductId), static_cast<unsigned>(kBridgeVendorId),
                static_cast<unsigned>(kBridgeProductId));
  r.out = rule;
  return r;
}

MubtoolResult portsCommand(const std::vector<std::string>& args) {
  if (args.size() > 1) return usageFailure("ports takes no options", portsUsage());
  MubtoolResult r;
  r.exitCode = kExitSuccess;
  const std::vector<serial::PortInfo> ports = serial::listSerialPorts();
  if (ports.empty()) {
    r.err = "mubtool: no serial ports found\n";
    return r;
  }
  r.out = portsTable(ports);
  return r;
}

MubtoolResult identifyCommand(const std::vector<std::string>& args) {
  MachineCommandOptions options;
  std::string error;
  if (!parseMachineOptions(args, MachineCommandKind::Identify, options, error))
    return usageFailure(error, identifyUsage());
  MubtoolResult r;
  if (!resolvePorts(options.ports, r)) return r;
  if (options.ports.size() != 1) return usageFailure("identify takes one port; auto found several", identifyUsage());
  RunStatus status;
  useShortSleeps();
  const MachineReport report = identifyMachine(options.ports[0], options.run, status, interruptFlag());
  r.exitCode = report.exitCode;
  if (options.json) r.out = reportJson(report, MachineCommandKind::Identify);
  if (report.exitCode != kExitSuccess) {
    r.err = "mubtool: " + report.port + ": " + terminalSafe(resultLine(report)) + "\n" + runNotes({report});
    return r;
  }
  if (!options.json) r.out = identityText(utf8Identity(report.identity));
  return r;
}

// What check and upgrade do before any port is touched: the options, the
// package, the trust policy (a package that upgrade would refuse is refused
// by check too: a plan must not promise an upgrade that cannot happen) and
// the ports. Nothing, with `failed` set, when one of them ends the command.
struct PreparedRun {
  MachineCommandOptions options;
  PackageFile package;
  std::string notVerified;  // the once-per-run notice when no keys are trusted
  std::string signer;       // the trusted key that signed the package, if any
};

std::optional<PreparedRun> prepareRun(const std::vector<std::string>& givenArgs, MachineCommandKind kind,
                                      const std::string& usage, MubtoolResult& failed) {
  PreparedRun run;
  std::string error;
  std::vector<std::string> args = givenArgs;
  std::optional<std::string> trustedKeys;
  if (!takeTrustedKeysOption(args, trustedKeys, error) || !parseMachineOptions(args, kind, run.options, error)) {
    failed = usageFailure(error, usage);
    return std::nullopt;
  }
  std::optional<PackageFile> package = loadPackageFile(*run.options.packagePath, failed);
  if (!package) return std::nullopt;
  run.package = std::move(*package);
  if (auto refusal = refuseUntrustedPackage(*run.options.packagePath, run.package.fileSha512, trustedKeys,
                                            run.notVerified, run.signer)) {
    failed = *refusal;
    return std::nullopt;
  }
  if (!resolvePorts(run.options.ports, failed)) {
    failed.err = run.notVerified + failed.err;
    return std::nullopt;
  }
  return run;
}

MubtoolResult checkCommand(const std::vector<std::string>& givenArgs) {
  MubtoolResult r;
  std::optional<PreparedRun> prepared = prepareRun(givenArgs, MachineCommandKind::Check, checkUsage(), r);
  if (!prepared) return r;
  const MachineCommandOptions& options = prepared->options;
  const PackageFile* package = &prepared->package;
  const std::string& notVerified = prepared->notVerified;
  const std::atomic<bool>& interrupted = interruptFlag();
  const std::vector<MachineReport> reports = runOnPorts(
      options.ports, 0,
      [&](const std::string& port, RunStatus& status) {
        return checkMachine(port, package->record, options.run, status, interrupted);
      },
      [](const MachineReport&) {}, nullptr);
  if (options.json) {
    for (const MachineReport& report : reports) r.out += reportJson(report, MachineCommandKind::Check);
  } else {
    r.out = planTable(reports);
  }
  r.err = notVerified + runNotes(reports);
  r.exitCode = worstCode(reports);
  return r;
}

MubtoolResult upgradeCommand(const std::vector<std::string>& givenArgs) {
  const std::atomic<bool>& interrupted = interruptFlag();  // SIGPIPE ignored from here on
  MubtoolResult r;
  std::optional<PreparedRun> prepared = prepareRun(givenArgs, MachineCommandKind::Upgrade, upgradeUsage(), r);
  if (!prepared) return r;
  const MachineCommandOptions& options = prepared->options;
  const PackageFile* package = &prepared->package;
  const std::string& notVerified = prepared->notVerified;
  std::string error;
  // The audit trail before any port: a log that cannot be written must not
  // follow a machine that was changed.
  AuditLog log;
  if (options.logPath && !log.open(*options.logPath, error))
    return failure(kExitUsageOrIo, "cannot write " + *options.logPath + ": " + error);

  const PackageIdentity identity{summarize(package->record), package->fileSha256, prepared->signer};
  const std::string host = hostName();
  std::mutex logMutex;
  std::string logErrors;
  // With --json the lines go out as they happen, each machine's result as
  // soon as its audit line is on the disk.
  JsonLinesStream stream([](const std::string& line) { writeOut(line); }, package->record.image.size());
  if (options.json) stream.start(identity, options.ports);
  const std::vector<MachineReport> reports = runOnPorts(
      options.ports, package->record.image.size(),
      [&](const std::string& port, RunStatus& status) {
        return upgradeMachine(port, package->record, options.run, status, interrupted);
      },
      [&](const MachineReport& report) {
        std::string reason;
        if (options.logPath && !log.append(auditLine(report, identity, utcTimeNow(), host), reason)) {
          const std::lock_guard<std::mutex> lock(logMutex);
          logErrors += "mubtool: cannot append " + report.port + "'s line to " + *options.logPath + ": " + reason + "\n";
        }
        if (options.json) stream.result(report);
      },
      [&](const std::vector<WatchedRun>& runs) {
        if (options.json) stream.progress(runs);
      });

  if (!options.json) r.out = summaryTable(reports);
  r.err = notVerified + runNotes(reports) + logErrors;
  r.exitCode = logErrors.empty() ? worstCode(reports) : static_cast<int>(kExitLogFailed);
  return r;
}

}  // namespace veltrin::mubtool
