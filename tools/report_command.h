#pragma once
// `mubtool report LOG... [--json]`: the campaign over the hosts' audit logs.
#include <string>
#include <vector>

#include "tools/command.h"

namespace veltrin::mubtool {

std::string reportUsage();
MubtoolResult reportCommand(const std::vector<std::string>& args);

}  // namespace veltrin::mubtool
