/*
 * Turns the GBK identity texts of a machine or a package into UTF-8 and formats them for the
 * terminal and for JSON output.
 */
#include "tools/identity.h"

#include "tools/console_text.h"
#include "tools/json_text.h"
#include "tools/terminal_text.h"

namespace veltrin::mubtool {

Identity identityFromGbk(const std::string& programNumber, const std::string& hardwareVersion,
                         const std::string& softwareVersion) {
  // Bytes that are not GBK become U+FFFD, so the fields are UTF-8 even when they come from a
  // damaged package.
  return {gbkToUtf8(programNumber), gbkToUtf8(hardwareVersion), gbkToUtf8(softwareVersion)};
}

// The texts shown on a terminal come from a machine or a package: escaped.
std::string identityText(const Identity& i) {
  return "program number: " + terminalSafe(i.programNumber) + "\n" +
         "hardware version: " + terminalSafe(i.hardwareVersion) + "\n" +
         "software version: " + terminalSafe(i.softwareVersion) + "\n";
}

// The three fields are joined by " / " on one line, with no line end.
std::string identityLine(const Identity& i) {
  return terminalSafe(i.programNumber) + " / " + terminalSafe(i.hardwareVersion) + " / " +
         terminalSafe(i.softwareVersion);
}

// The JSON members take the texts through jsonString only, not terminalSafe.
std::string identityJsonMembers(const Identity& i) {
  return "\"program_number\": " + jsonString(i.programNumber) +
         ", \"hardware_version\": " + jsonString(i.hardwareVersion) +
         ", \"software_version\": " + jsonString(i.softwareVersion);
}

}  // namespace veltrin::mubtool
