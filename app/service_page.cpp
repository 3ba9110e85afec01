/*
 * Turns a configured service host into a web address and builds a quoted command line. The host
 * comes from the environment or, failing that, from the settings. webAddress accepts only an http
 * or https address made of a plain host, an optional port and a plain path. serviceAddress falls
 * back to the default host when the configured one does not pass. isFullPath separates
 * drive-rooted and network paths from relative ones.
 */
#include "app/service_page.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace veltrin {

namespace {

bool isAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A host name with an optional decimal port: "support.example.org:8080".
bool isHostAndPort(std::string_view authority) {
  const size_t colon = authority.find(':');
  const std::string_view host = authority.substr(0, colon);
  // a.example:8080 passes. An empty host as in :80, or a host starting with a dot or a hyphen,
  // fails.
  if (host.empty() || host.front() == '.' || host.front() == '-') return false;
  const bool hostValid =
      std::all_of(host.begin(), host.end(), [](char c) { return isAsciiLetterOrDigit(c) || c == '.' || c == '-'; });
  if (!hostValid) return false;
  if (colon == std::string_view::npos) return true;
  const std::string_view port = authority.substr(colon + 1);
  // The port must be one to five decimal digits, so a trailing colon with no digits fails.
  return !port.empty() && port.size() <= 5 &&
         std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The part after the host: printable ASCII that keeps the address one
// argument and one web address (no blank, quote, backslash or angle bracket).
bool isPlainPath(std::string_view path) {
  return std::all_of(path.begin(), path.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Blanks, control bytes, DEL and every non-ASCII byte are refused, so GBK text anywhere in the
    // path fails.
    if (byte <= ' ' || byte >= 0x7F) return false;
    return std::string_view("\"\\<>^`{|}").find(c) == std::string_view::npos;
  });
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The address without the service path, or nothing when the host is not a
// web address.
std::optional<std::string> webAddress(std::string_view host) {
  std::string scheme = "http";
  const size_t separator = host.find("://");
  if (separator != std::string_view::npos) {
    const std::string_view given = host.substr(0, separator);
    if (equalsIgnoringCase(given, "http")) {
      scheme = "http";
    } else if (equalsIgnoringCase(given, "https")) {
      scheme = "https";
    } else {
      return std::nullopt;
    }
    host.remove_prefix(separator + 3);
  }
  while (!host.empty() && host.back() == '/') host.remove_suffix(1);
  const size_t slash = host.find('/');
  const std::string_view authority = host.substr(0, slash);
  const std::string_view path = slash == std::string_view::npos ? std::string_view() : host.substr(slash);
  if (!isHostAndPort(authority) || !isPlainPath(path)) return std::nullopt;
  return scheme + "://" + std::string(host);
}

}  // namespace

std::optional<std::string> chosenServiceHost(const std::optional<std::string>& fromEnvironment,
                                             const std::optional<std::string>& fromSettings) {
  // An empty value counts as unset, so an empty environment variable lets the settings' host
  // through.
  if (fromEnvironment && !fromEnvironment->empty()) return fromEnvironment;
  if (fromSettings && !fromSettings->empty()) return fromSettings;
  return std::nullopt;
}

std::string serviceAddress(const std::optional<std::string>& configuredHost) {
  std::optional<std::string> address;
  if (configuredHost) address = webAddress(*configuredHost);
  if (!address) address = webAddress(kDefaultServiceHost);
  return *address + kServicePath;
}

std::string quotedCommandLine(const std::string& programPath, const std::string& argument) {
  std::string line = "\"" + programPath + "\"";
  if (!argument.empty()) line += " " + argument;
  return line;
}

bool isFullPath(const std::string& path) {
  // C:\x and C:/x are full paths; C:x lacks the separator and is not.
  const bool driveRooted = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                           (path[2] == '\\' || path[2] == '/');
  // \\server\share is full. A third leading backslash, or a single leading backslash, is not.
  const bool network = path.size() >= 3 && path[0] == '\\' && path[1] == '\\' && path[2] != '\\';
  return driveRooted || network;
}

}  // namespace veltrin
