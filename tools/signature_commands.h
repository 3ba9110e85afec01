#pragma once
// mubtool's commands on package signatures: sign and verify.
#include <string>
#include <vector>

#include "tools/command.h"

namespace veltrin::mubtool {

MubtoolResult signCommand(const std::vector<std::string>& args);
MubtoolResult verifyCommand(const std::vector<std::string>& args);
std::string signUsage();
std::string verifyUsage();

}  // namespace veltrin::mubtool
