#pragma once
// The options of `mubtool identify` and `mubtool upgrade`.
#include <optional>
#include <string>
#include <vector>

#include "tools/machine_run.h"

namespace veltrin {

struct MachineCommandOptions {
  std::vector<std::string> ports;  // "auto" stands for every bridge adapter
  std::optional<std::string> packagePath;
  std::optional<std::string> logPath;
  bool json = false;
  RunOptions run;
};

// The speeds of the program's list, in the mode block's order.

// False with `error` set for an unknown option, a missing value, a speed
// not in the list or a bad time-out. `withPackage`: upgrade's one file.
bool parseMachineOptions(const std::vector<std::string>& args, bool withPackage, MachineCommandOptions& options,
                         std::string& error);

}  // namespace veltrin
