#pragma once
// The command line that opens the maker's service page through the shell.
#include <optional>
#include <string>

namespace veltrin {

// The variable that names the service host (a host, or an address with its
// scheme); the default host when it is unset or empty.
inline constexpr const char* kServiceHostVariable = "VELTRIN_SERVICE_HOST";
inline constexpr const char* kDefaultServiceHost = "www.veltrincorp.example";
inline constexpr const char* kServicePath = "/service.aspx";

// "explorer.exe http://host/service.aspx".
std::string serviceCommandLine(const std::optional<std::string>& configuredHost);

}  // namespace veltrin
