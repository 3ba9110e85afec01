#include "tools/machine_commands.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "core/bridge_api.h"
#include "serial/port_list.h"
#include "tools/cli_options.h"
#include "tools/command_texts.h"
#include "tools/interrupt.h"
#include "tools/json_text.h"
#include "tools/live_progress_lines.h"
#include "tools/package_file.h"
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

// "auto" becomes every bridge adapter present now; other names stay.
bool resolvePorts(std::vector<std::string>& ports) {
  if (std::find(ports.begin(), ports.end(), "auto") == ports.end()) return true;
  const std::vector<std::string> adapters = serial::bridgePortNames(serial::listSerialPorts());
  std::vector<std::string> resolved;
  for (const std::string& port : ports) {
    if (port != "auto") resolved.push_back(port);
    else resolved.insert(resolved.end(), adapters.begin(), adapters.end());
  }
  std::sort(resolved.begin(), resolved.end());
  resolved.erase(std::unique(resolved.begin(), resolved.end()), resolved.end());
  ports = std::move(resolved);
  return !ports.empty();
}

int worstCode(const std::vector<MachineReport>& reports) {
  int worst = kExitSuccess;
  for (const MachineReport& r : reports) worst = std::max(worst, r.exitCode);
  return worst;
}

}  // namespace

std::string portsUsage() { return command_texts::kPortsUsage; }
std::string identifyUsage() {
  return command_texts::kIdentifyUsage + machineOptionsHelp() + command_texts::kIdentifyOptions;
}
std::string upgradeUsage() {
  return command_texts::kUpgradeUsage + machineOptionsHelp() + command_texts::kUpgradeOptions;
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
  for (const serial::PortInfo& port : ports) {
    std::string line = port.name + "  ";
    line += port.vendorId >= 0 ? hex4(port.vendorId) + ":" + hex4(port.productId) : std::string("-        ");
    line += "  " + (port.serialNumber.empty() ? std::string("-") : port.serialNumber);
    line += "  " + (port.description.empty() ? std::string("-") : port.description);
    if (serial::isBridgeAdapter(port)) line += "  [bridge adapter]";
    r.out += line + "\n";
  }
  return r;
}

MubtoolResult identifyCommand(const std::vector<std::string>& args) {
  MachineCommandOptions options;
  std::string error;
  if (!parseMachineOptions(args, false, options, error)) return usageFailure(error, identifyUsage());
  if (!resolvePorts(options.ports)) return noAdapter();
  if (options.ports.size() != 1) return usageFailure("identify takes one port; auto found several", identifyUsage());
  RunStatus status;
  useShortSleeps();
  const MachineReport report = identifyMachine(options.ports[0], options.run, status, interruptFlag());
  MubtoolResult r;
  r.exitCode = report.exitCode;
  if (report.exitCode != kExitSuccess) {
    r.err = "mubtool: " + report.port + ": " + terminalSafe(resultLine(report)) +
            (report.detail.empty() ? "" : " (" + report.detail + ")") + "\n";
    if (options.json) r.out = reportJson(report);
    return r;
  }
  const Identity identity = utf8Identity(report.identity);
  r.out = options.json ? "{\"port\": " + jsonString(report.port) + ", " + identityJsonMembers(identity) + "}\n"
                       : identityText(identity);
  return r;
}

MubtoolResult upgradeCommand(const std::vector<std::string>& args) {
  MachineCommandOptions options;
  std::string error;
  if (!parseMachineOptions(args, true, options, error)) return usageFailure(error, upgradeUsage());
  MubtoolResult r;
  const std::optional<PackageFile> package = loadPackageFile(*options.packagePath, r);
  if (!package) return r;
  if (!resolvePorts(options.ports)) return noAdapter();
  const std::atomic<bool>& interrupted = interruptFlag();

  const size_t count = options.ports.size();
  std::vector<std::unique_ptr<RunStatus>> statuses;
  std::vector<WatchedRun> watched;
  for (const std::string& port : options.ports) {
    statuses.push_back(std::make_unique<RunStatus>());
    watched.push_back({port, statuses.back().get()});
  }
  std::vector<MachineReport> reports(count);
  std::atomic<size_t> finished{0};
  std::vector<std::thread> threads;
  for (size_t n = 0; n < count; ++n) {
    threads.emplace_back([&, n] {
      useShortSleeps();
      reports[n] = upgradeMachine(options.ports[n], package->record, options.run, *statuses[n], interrupted);
      ++finished;
    });
  }
  LiveProgressLines progress(watched, package->record.image.size(), errorStreamIsTerminal());
  while (finished < count) {
    progress.refresh();
    std::this_thread::sleep_for(kProgressPoll);
  }
  for (std::thread& thread : threads) thread.join();
  progress.finish();

  if (options.json) {
    for (const MachineReport& report : reports) r.out += reportJson(report);
  } else {
    r.out = summaryTable(reports);
  }
  r.exitCode = worstCode(reports);
  if (options.logPath) {
    const PackageIdentity identity{summarize(package->record), package->fileSha256};
    const std::string time = utcTimeNow();
    const std::string host = hostName();
    for (const MachineReport& report : reports) {
      if (!appendToFile(*options.logPath, auditLine(report, identity, time, host))) {
        r.err += "mubtool: cannot append to " + *options.logPath + "\n";
        r.exitCode = std::max(r.exitCode, static_cast<int>(kExitUsageOrIo));
      }
    }
  }
  return r;
}

}  // namespace veltrin::mubtool
