#pragma once
// mubtool's commands that reach machines: ports, identify, upgrade. They
// print as they go (progress on standard error) and return the exit code.
#include <string>
#include <vector>

namespace veltrin {

int listPortsCommand(const std::vector<std::string>& args);
int identifyMachineCommand(const std::vector<std::string>& args);
int upgradeMachinesCommand(const std::vector<std::string>& args);

}  // namespace veltrin
