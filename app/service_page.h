#pragma once
// The address of the maker's service page, and the command lines that start
// a program by its full path.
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
// The shell that opens the address, in the Windows folder.
inline constexpr const char* kServiceBrowser = "explorer.exe";

// The first configured host that is not empty, or nothing.
std::optional<std::string> chosenServiceHost(const std::optional<std::string>& fromEnvironment,
                                             const std::optional<std::string>& fromSettings);

// "http://host/service.aspx". Only a web address is opened: a host name
// (with an optional port and path), or an address whose scheme is http or
// https. Anything else (another scheme, a file or network path, a blank, a
// quote, a control or non-ASCII character) is replaced by the default host,
// so the shell is never handed a program, a file or a second argument.
std::string serviceAddress(const std::optional<std::string>& configuredHost);

// `"program" argument`: the program's full path in quotes, so no part of it
// is ever read as a program of its own; no argument, no blank after it.
std::string quotedCommandLine(const std::string& programPath, const std::string& argument);

// True for a path that names one file wherever the program runs: a drive
// letter with a backslash ("C:\..."), or a network path ("\\server\...").
// A bare name or a relative path would be looked up in the current folder.
bool isFullPath(const std::string& path);

}  // namespace veltrin
