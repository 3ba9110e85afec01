#pragma once
// The shape every mubtool command has: arguments in (UTF-8, the command's
// name first), exit code and output texts out. Only progress while machines
// run goes to standard error as it happens (and upgrade --json's JSON Lines
// to standard output); everything else is in the result.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/exit_codes.h"

namespace veltrin::mubtool {

struct MubtoolResult {
  int exitCode = kExitUsageOrIo;
  std::string out;  // UTF-8 for standard output
  std::string err;  // UTF-8 for standard error
};

struct Command {
  const char* name;
  const char* summary;        // one line for `mubtool --help`
  std::string (*usage)();     // what `mubtool NAME --help` prints
  MubtoolResult (*run)(const std::vector<std::string>& args);
};

// "mubtool: REASON" on standard error.
MubtoolResult failure(int exitCode, const std::string& reason);
// "--name=value" as its name and value; any other argument as itself.
std::pair<std::string, std::optional<std::string>> splitOption(const std::string& arg);
// The reason, then the command's usage, with the usage-error exit code.
MubtoolResult usageFailure(const std::string& reason, const std::string& usage);

}  // namespace veltrin::mubtool
