#pragma once
// mubtool's command line apart from the process: the command table, help and
// the dispatch to the command named first.
#include <string>
#include <vector>

#include "tools/command.h"

namespace veltrin::mubtool {

// `mubtool --help` (or -h) lists the commands; `mubtool COMMAND --help` (or
// -h anywhere among its arguments) prints that command's usage. Both exit 0.
MubtoolResult runMubtool(const std::vector<std::string>& args);

}  // namespace veltrin::mubtool
