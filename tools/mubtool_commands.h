#pragma once
// mubtool's commands, apart from the process: arguments in (UTF-8), exit code
// and output texts out. Files are read and written here.
#include <string>
#include <vector>

#include "tools/exit_codes.h"

namespace veltrin {


struct MubtoolResult {
  int exitCode = kExitUsageOrIo;
  std::string out;  // UTF-8 for standard output
  std::string err;  // one line for standard error
};

MubtoolResult runMubtool(const std::vector<std::string>& args);

}  // namespace veltrin
