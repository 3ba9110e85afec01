/*
 * Builds the shell command that opens the service page, using the configured host or else the
 * default one.
 */
#include "app/logic/service_page.h"

namespace veltrin {

std::string serviceCommandLine(const std::optional<std::string>& configuredHost) {
  std::string host = configuredHost.value_or("");
  if (host.empty()) host = kDefaultServiceHost;
  while (!host.empty() && host.back() == '/') host.pop_back();
  if (host.find("://") == std::string::npos) host = "http://" + host;
  return "explorer.exe " + host + kServicePath;
}

}  // namespace veltrin
