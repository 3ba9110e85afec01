/*
 * Parses the arguments of identify, check and upgrade into MachineCommandOptions and builds their
 * shared help lines from the baud table and the RunOptions defaults. parseMachineOptions walks the
 * arguments once, sorting each into the package path, a flag or an option with a value, and then
 * checks the whole combination. The first problem stops it with a message in error and leaves the
 * options partly filled.
 */
#include "tools/cli_options.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "core/baud_rates.h"
#include "tools/command.h"
#include "tools/command_texts.h"

namespace veltrin::mubtool {

namespace {

// Only one to nine digits are accepted, so the value stays below 1,000,000,000 and std::stoul
// cannot throw. For example, "0030" gives 30, while "", "+5", "-1" and "1e3" are refused.
bool parseCount(const std::string& text, unsigned long& value) {
  if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  value = std::stoul(text);
  return true;
}

// "4800, 9600, ... or 115200"
std::string baudListText() {
  const std::vector<std::string> rates = baudRateTexts();
  std::string text;
  for (size_t n = 0; n < rates.size(); ++n) {
    // A comma goes between items and " or " before the last, so three rates A, B, C give "A, B or
    // C", and a single rate gives only its own text.
    if (n > 0) text += n + 1 == rates.size() ? " or " : ", ";
    text += rates[n];
  }
  return text;
}

}  // namespace

std::string machineOptionsHelp() {
  // A default-constructed RunOptions supplies the shown defaults, and the time-out is printed in
  // whole seconds, so 30000 ms reads 30.
  const RunOptions defaults;
  return command_texts::kPortOption + std::string("  --baud N               ") + baudListText() + " (default " +
         std::to_string(baudRateAt(defaults.baudIndex)) + ")\n" +
         "  --connect-timeout S    seconds to wait for the port and the machine's answer (default " +
         std::to_string(defaults.connectTimeoutMs / 1000) + ")\n";
}

bool parseMachineOptions(const std::vector<std::string>& args, MachineCommandKind kind, MachineCommandOptions& o,
                         std::string& error) {
  const bool withPackage = kind != MachineCommandKind::Identify;
  const bool upgrade = kind == MachineCommandKind::Upgrade;
  bool optionsEnded = false;
  for (size_t n = 1; n < args.size(); ++n) {
    // A lone "-" and an empty argument count as the package path, as does every argument after
    // "--".
    const bool positional = optionsEnded || args[n].empty() || args[n][0] != '-' || args[n] == "-";
    if (positional) {
      if (!withPackage || o.packagePath) {
        error = (withPackage ? "one package file only: " : "unexpected argument ") + args[n];
        return false;
      }
      o.packagePath = args[n];
      continue;
    }
    if (args[n] == "--") {
      optionsEnded = true;
      continue;
    }
    const auto [arg, inlineValue] = splitOption(args[n]);
    // The upgrade-only flags resolve to null for identify and check, so they fall through to the
    // unknown-option error.
    bool* flag = arg == "--json"                           ? &o.json
                 : arg == "--allow-same-version" && upgrade ? &o.run.answers.allowSameVersion
                 : arg == "--allow-older" && upgrade        ? &o.run.answers.allowOlder
                 : arg == "--skip-current" && upgrade       ? &o.run.skipCurrent
                 : arg == "--verify" && upgrade             ? &o.run.verify
                                                            : nullptr;
    if (flag) {
      if (inlineValue) {
        error = arg + " takes no value";
        return false;
      }
      *flag = true;
      continue;
    }
    const bool takesValue = arg == "--port" || arg == "--baud" || arg == "--connect-timeout" ||
                            ((arg == "--log" || arg == "--verify-timeout") && upgrade);
    if (!takesValue) {
      error = "unknown option " + arg;
      return false;
    }
    // Without an inline value, the next argument is taken whatever it is, so "--port --json" makes
    // "--json" the port name.
    if (!inlineValue && n + 1 >= args.size()) {
      error = "missing value after " + arg;
      return false;
    }
    const std::string value = inlineValue ? *inlineValue : args[++n];
    unsigned long number = 0;
    if (arg == "--port") {
      if (value.empty()) {
        error = "--port needs a port name";
        return false;
      }
      o.ports.push_back(value);
    } else if (arg == "--log") {
      if (value.empty()) {
        error = "--log needs a file name";
        return false;
      }
      o.logPath = value;
    } else if (arg == "--baud") {
      // Text that is not a count, or a count missing from the baud table, gives -1, and the error
      // then lists the accepted rates.
      const int index = parseCount(value, number) && number <= UINT32_MAX ? baudIndexOf(static_cast<uint32_t>(number)) : -1;
      if (index < 0) {
        error = "--baud takes " + baudListText();
        return false;
      }
      o.run.baudIndex = index;
    } else {
      const unsigned long least = arg == "--verify-timeout" ? 2 : 1;  // the restart pause is 1 s
      // Seconds must lie between least and 3600 and are stored as milliseconds. For example,
      // --connect-timeout 90 stores 90000, and the largest value, 3,600,000, fits in int32_t.
      if (!parseCount(value, number) || number < least || number > 3600) {
        error = arg + " takes seconds from " + std::to_string(least) + " to 3600";
        return false;
      }
      (arg == "--verify-timeout" ? o.run.verifyTimeoutMs : o.run.connectTimeoutMs) =
          static_cast<int32_t>(number * 1000);
    }
  }
  if (o.ports.empty()) {
    error = "--port is missing";
    return false;
  }
  if (withPackage && !o.packagePath) {
    error = std::string(upgrade ? "upgrade" : "check") + " needs a package file";
    return false;
  }
  if (!withPackage && o.ports.size() != 1) {
    error = "identify takes one --port";
    return false;
  }
  if (o.run.skipCurrent && (o.run.answers.allowSameVersion || o.run.answers.allowOlder)) {
    error = "--skip-current cannot go with --allow-same-version or --allow-older";
    return false;
  }
  // The same port twice would run two sessions over one line.
  std::vector<std::string> sorted = o.ports;
  // Sorting a copy brings equal names next to each other: COM7, COM3, COM7 becomes COM3, COM7,
  // COM7, and adjacent_find stops at the pair.
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
    error = "a port is named twice";
    return false;
  }
  return true;
}

}  // namespace veltrin::mubtool
