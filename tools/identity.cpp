#include "tools/identity.h"

#include "tools/console_text.h"
#include "tools/json_text.h"

namespace veltrin::mubtool {

Identity identityFromGbk(const std::string& programNumber, const std::string& hardwareVersion,
                         const std::string& softwareVersion) {
  return {gbkToUtf8(programNumber), gbkToUtf8(hardwareVersion), gbkToUtf8(softwareVersion)};
}

std::string identityText(const Identity& i) {
  return "program number: " + i.programNumber + "\n" + "hardware version: " + i.hardwareVersion + "\n" +
         "software version: " + i.softwareVersion + "\n";
}

std::string identityLine(const Identity& i) {
  return i.programNumber + " / " + i.hardwareVersion + " / " + i.softwareVersion;
}

std::string identityJsonMembers(const Identity& i) {
  return "\"program_number\": " + jsonString(i.programNumber) +
         ", \"hardware_version\": " + jsonString(i.hardwareVersion) +
         ", \"software_version\": " + jsonString(i.softwareVersion);
}

}  // namespace veltrin::mubtool
