#pragma once
// mubtool's commands that reach machines: ports, identify, check, upgrade;
// and the udev rule for the adapter. Upgrade
// shows its progress on standard error while the runs go on.
#include <string>
#include <vector>

#include "tools/command.h"

namespace veltrin::mubtool {

MubtoolResult portsCommand(const std::vector<std::string>& args);
MubtoolResult identifyCommand(const std::vector<std::string>& args);
MubtoolResult upgradeCommand(const std::vector<std::string>& args);
MubtoolResult checkCommand(const std::vector<std::string>& args);
MubtoolResult udevRuleCommand(const std::vector<std::string>& args);
std::string portsUsage();
std::string identifyUsage();
std::string upgradeUsage();
std::string checkUsage();
std::string udevRuleUsage();

}  // namespace veltrin::mubtool
