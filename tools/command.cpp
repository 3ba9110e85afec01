/*
 * Builds the failure results that every command returns and splits --name=value arguments.
 */
#include "tools/command.h"

#include <cerrno>
#include <cstring>

#include "tools/file_bytes.h"

namespace veltrin::mubtool {

std::string fileFailure(const char* verb, const std::string& utf8Path) {
  // Reads errno only when called, so it must follow the failing call before anything else can
  // change errno.
  return std::string("cannot ") + verb + " " + utf8Path + ": " + std::strerror(errno);
}

MubtoolResult failure(int exitCode, const std::string& reason) {
  MubtoolResult r;
  r.exitCode = exitCode;
  r.err = "mubtool: " + reason + "\n";
  return r;
}

std::pair<std::string, std::optional<std::string>> splitOption(const std::string& arg) {
  const size_t equals = arg.find('=');
  // Splits at the first '=' and only for arguments that start with "--": "--log=a=b" gives "--log"
  // and "a=b", while "-o=x" stays whole.
  if (arg.rfind("--", 0) != 0 || arg.size() < 3 || equals == std::string::npos) return {arg, std::nullopt};
  return {arg.substr(0, equals), arg.substr(equals + 1)};
}

MubtoolResult usageFailure(const std::string& reason, const std::string& usage) {
  MubtoolResult r = failure(kExitUsageOrIo, reason);
  r.err += usage;
  return r;
}

}  // namespace veltrin::mubtool
