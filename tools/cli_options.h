#pragma once
// The options of mubtool's commands that reach machines: identify, check
// and upgrade.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/machine_run.h"

namespace veltrin::mubtool {

struct MachineCommandOptions {
  std::vector<std::string> ports;  // "auto" stands for every bridge adapter
  std::optional<std::string> packagePath;
  std::optional<std::string> logPath;
  bool json = false;
  RunOptions run;
};

// False with `error` set for an unknown option, a missing value, a speed
// not in the list, a bad time-out or options that exclude each other.
// `--name=value` is the same as `--name value`; after `--` every argument
// is a file name.
bool parseMachineOptions(const std::vector<std::string>& args, MachineCommandKind kind,
                         MachineCommandOptions& options, std::string& error);

// The options identify, check and upgrade share (port, speed, time-out),
// as help lines, with the speeds and defaults taken from the tables.
std::string machineOptionsHelp();

}  // namespace veltrin::mubtool
