#pragma once
// mubtool's commands on package files: pack and inspect.
#include <string>
#include <vector>

#include "tools/command.h"

namespace veltrin::mubtool {

MubtoolResult packCommand(const std::vector<std::string>& args);
MubtoolResult inspectCommand(const std::vector<std::string>& args);
std::string packUsage();
std::string inspectUsage();

}  // namespace veltrin::mubtool
