#pragma once
// The command line that opens the maker's service page through the shell.
#include <optional>
#include <string>

namespace veltrin {

// The service host (a host, or an address with its scheme) comes from the
// environment variable when it is set and not empty, else from cfg.ini's
// [Help] ServiceHost, else the default host.
inline constexpr const char* kServiceHostVariable = "VELTRIN_SERVICE_HOST";
inline constexpr const char* kHelpSection = "Help";
inline constexpr const char* kServiceHostKey = "ServiceHost";
inline constexpr const char* kDefaultServiceHost = "www.veltrincorp.example";
inline constexpr const char* kServicePath = "/service.aspx";

// The first configured host that is not empty, or nothing.
std::optional<std::string> chosenServiceHost(const std::optional<std::string>& fromEnvironment,
                                             const std::optional<std::string>& fromSettings);

// "explorer.exe http://host/service.aspx". A host with a blank, a quote or
// a control character would hand explorer.exe more than one address: the
// default host is used instead.
std::string serviceCommandLine(const std::optional<std::string>& configuredHost);

}  // namespace veltrin
