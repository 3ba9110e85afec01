#include "tools/machine_commands.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "package/package_key.h"
#include "package/package_reader.h"
#include "tools/cli_options.h"
#include "tools/console_text.h"
#include "tools/exit_codes.h"
#include "tools/file_bytes.h"
#include "tools/interrupt.h"
#include "tools/json_text.h"
#include "tools/progress_display.h"
#include "tools/run_report.h"
#include "serial/port_list.h"
#include "tools/sha256.h"
#include "tools/system_facts.h"

namespace veltrin {

namespace {

constexpr char kMachineUsage[] =
    "usage: mubtool ports\n"
    "       mubtool identify --port PORT [--baud N] [--connect-timeout S] [--json]\n"
    "       mubtool upgrade PACKAGE.mub --port PORT [--port PORT ...] [--baud N]\n"
    "               [--allow-same-version] [--allow-older] [--connect-timeout S] [--json] [--log FILE]\n"
    "PORT is a port name (COM7, /dev/ttyUSB0), a terminal device path, or auto\n"
    "(every connected bridge adapter).\n";

constexpr auto kDisplayPoll = std::chrono::milliseconds(50);

int usageError(const std::string& reason) {
  writeErr("mubtool: " + reason + "\n" + kMachineUsage);
  return kExitUsageOrIo;
}

std::string hex4(int32_t value) {
  char text[8];
  std::snprintf(text, sizeof(text), "%04X", static_cast<unsigned>(value & 0xFFFF));
  return text;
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
  int worst = kExitCompleted;
  for (const MachineReport& r : reports) worst = std::max(worst, r.exitCode);
  return worst;
}

struct LoadedPackage {
  PackageRecord record;
  PackageIdentity identity;
};

// 0 and the package, or the exit code after printing why not.
int loadPackageFile(const std::string& path, LoadedPackage& out) {
  Bytes data;
  if (!readFileBytes(path, data)) {
    writeErr("mubtool: cannot read " + path + "\n");
    return kExitUsageOrIo;
  }
  std::string companyCode;
  const LoadResult loaded = loadPackage(data, setUpPackageKey(companyCode));
  if (loaded.outcome == LoadOutcome::kIllegalOrDamaged) {
    writeErr("mubtool: " + path + ": illegal or damaged package (unpack or seal test failed)\n");
    return kExitIllegalOrDamaged;
  }
  if (loaded.outcome == LoadOutcome::kFormatError) {
    writeErr("mubtool: " + path + ": format error (a field or the image is missing or empty)\n");
    return kExitFormatError;
  }
  out.record = loaded.record;
  out.record.filePath = path;
  out.identity.summary = summarize(loaded.record);
  out.identity.fileSha256 = sha256Hex(data.data(), data.size());
  return 0;
}

}  // namespace

int listPortsCommand(const std::vector<std::string>& args) {
  if (args.size() > 1) return usageError("ports takes no options");
  const std::vector<serial::PortInfo> ports = serial::listSerialPorts();
  if (ports.empty()) {
    writeErr("mubtool: no serial ports found\n");
    return kExitCompleted;
  }
  std::string out;
  for (const serial::PortInfo& port : ports) {
    std::string line = port.name + "  ";
    line += port.vendorId >= 0 ? hex4(port.vendorId) + ":" + hex4(port.productId) : std::string("-        ");
    line += "  " + (port.serialNumber.empty() ? std::string("-") : port.serialNumber);
    line += "  " + (port.description.empty() ? std::string("-") : port.description);
    if (serial::isBridgeAdapter(port)) line += "  [bridge adapter]";
    out += line + "\n";
  }
  writeOut(out);
  return kExitCompleted;
}

int identifyMachineCommand(const std::vector<std::string>& args) {
  MachineCommandOptions options;
  std::string error;
  if (!parseMachineOptions(args, false, options, error)) return usageError(error);
  if (!resolvePorts(options.ports)) {
    writeErr("mubtool: no bridge adapter (USB 0E6A:0103) is connected\n");
    return kExitConnectionFailed;
  }
  if (options.ports.size() != 1) return usageError("identify takes one port; auto found several");
  RunStatus status;
  useShortSleeps();
  const MachineReport r = identifyMachine(options.ports[0], options.run, status, interruptFlag());
  if (r.exitCode != kExitCompleted) {
    writeErr("mubtool: " + r.port + ": " + resultLine(r) + (r.detail.empty() ? "" : " (" + r.detail + ")") + "\n");
    if (options.json) writeOut(reportJson(r));
    return r.exitCode;
  }
  if (options.json) {
    writeOut("{\"port\": " + jsonString(r.port) +
             ", \"program_number\": " + jsonString(gbkToUtf8(r.identity.programNumber)) +
             ", \"hardware_version\": " + jsonString(gbkToUtf8(r.identity.hardwareVersion)) +
             ", \"software_version\": " + jsonString(gbkToUtf8(r.identity.softwareVersion)) + "}\n");
  } else {
    writeOut("program number: " + gbkToUtf8(r.identity.programNumber) + "\n" +
             "hardware version: " + gbkToUtf8(r.identity.hardwareVersion) + "\n" +
             "software version: " + gbkToUtf8(r.identity.softwareVersion) + "\n");
  }
  return kExitCompleted;
}

int upgradeMachinesCommand(const std::vector<std::string>& args) {
  MachineCommandOptions options;
  std::string error;
  if (!parseMachineOptions(args, true, options, error)) return usageError(error);
  LoadedPackage package;
  if (const int code = loadPackageFile(*options.packagePath, package); code != 0) return code;
  if (!resolvePorts(options.ports)) {
    writeErr("mubtool: no bridge adapter (USB 0E6A:0103) is connected\n");
    return kExitConnectionFailed;
  }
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
      reports[n] = upgradeMachine(options.ports[n], package.record, options.run, *statuses[n], interrupted);
      ++finished;
    });
  }
  ProgressDisplay display(watched, package.record.image.size(), errorStreamIsTerminal());
  while (finished < count) {
    display.refresh();
    std::this_thread::sleep_for(kDisplayPoll);
  }
  for (std::thread& thread : threads) thread.join();
  display.finish();

  if (options.json) {
    for (const MachineReport& r : reports) writeOut(reportJson(r));
  } else {
    writeOut(summaryTable(reports));
  }
  int code = worstCode(reports);
  if (options.logPath) {
    const std::string time = utcTimeNow();
    const std::string host = hostName();
    for (const MachineReport& r : reports) {
      if (!appendToFile(*options.logPath, auditLine(r, package.identity, time, host))) {
        writeErr("mubtool: cannot append to " + *options.logPath + "\n");
        code = std::max(code, static_cast<int>(kExitUsageOrIo));
      }
    }
  }
  return code;
}

}  // namespace veltrin
