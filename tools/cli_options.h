#pragma once
// The options of `mubtool identify` and `mubtool upgrade`.
#include <optional>
#include <string>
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
// not in the list or a bad time-out. `withPackage`: upgrade's one file.
bool parseMachineOptions(const std::vector<std::string>& args, bool withPackage, MachineCommandOptions& options,
                         std::string& error);

// The options identify and upgrade share (port, speed, time-out), as help
// lines, with the speeds and defaults taken from the tables.
std::string machineOptionsHelp();

}  // namespace veltrin::mubtool
