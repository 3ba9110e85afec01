#pragma once
// The three identity texts of a machine or a package as mubtool writes them:
// as "name: value" lines, as one line, and as JSON members.
#include <string>

namespace veltrin::mubtool {

struct Identity {
  std::string programNumber;  // UTF-8
  std::string hardwareVersion;
  std::string softwareVersion;
};

// The texts as a machine or a package holds them (GBK).
Identity identityFromGbk(const std::string& programNumber, const std::string& hardwareVersion,
                         const std::string& softwareVersion);

// "program number: ...", "hardware version: ...", "software version: ...",
// each with its line end.
std::string identityText(const Identity& identity);
// "点钞机 / V1.0 / 2.05"
std::string identityLine(const Identity& identity);
// `"program_number": ..., "hardware_version": ..., "software_version": ...`:
// members without the braces, for the object they belong to.
std::string identityJsonMembers(const Identity& identity);

}  // namespace veltrin::mubtool
