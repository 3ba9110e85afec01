#include "tools/command.h"

namespace veltrin::mubtool {

MubtoolResult failure(int exitCode, const std::string& reason) {
  MubtoolResult r;
  r.exitCode = exitCode;
  r.err = "mubtool: " + reason + "\n";
  return r;
}

MubtoolResult usageFailure(const std::string& reason, const std::string& usage) {
  MubtoolResult r = failure(kExitUsageOrIo, reason);
  r.err += usage;
  return r;
}

}  // namespace veltrin::mubtool
