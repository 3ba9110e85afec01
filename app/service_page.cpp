#include "app/service_page.h"

#include <algorithm>

namespace veltrin {

namespace {

bool isSingleAddress(const std::string& host) {
  return std::none_of(host.begin(), host.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' || byte == '"' || byte == 0x7F;
  });
}

}  // namespace

std::optional<std::string> chosenServiceHost(const std::optional<std::string>& fromEnvironment,
                                             const std::optional<std::string>& fromSettings) {
  if (fromEnvironment && !fromEnvironment->empty()) return fromEnvironment;
  if (fromSettings && !fromSettings->empty()) return fromSettings;
  return std::nullopt;
}

std::string serviceCommandLine(const std::optional<std::string>& configuredHost) {
  std::string host = configuredHost.value_or("");
  if (host.empty() || !isSingleAddress(host)) host = kDefaultServiceHost;
  while (!host.empty() && host.back() == '/') host.pop_back();
  if (host.find("://") == std::string::npos) host = "http://" + host;
  return "explorer.exe " + host + kServicePath;
}

}  // namespace veltrin
