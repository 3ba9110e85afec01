#include "tools/package_summary.h"

#include "tools/console_text.h"
#include "tools/json_text.h"
#include "tools/sha256.h"

namespace veltrin {

PackageSummary summarize(const PackageRecord& record) {
  return {gbkToUtf8(record.programNumber), gbkToUtf8(record.hardwareVersion), gbkToUtf8(record.softwareVersion),
          record.image.size(), sha256Hex(record.image.data(), record.image.size())};
}

std::string summaryText(const PackageSummary& s) {
  return "program number: " + s.programNumber + "\n" + "hardware version: " + s.hardwareVersion + "\n" +
         "software version: " + s.softwareVersion + "\n" + "image length: " + std::to_string(s.imageLength) +
         "\n" + "image sha256: " + s.imageSha256 + "\n";
}

std::string summaryJson(const PackageSummary& s) {
  return "{\"program_number\": " + jsonString(s.programNumber) +
         ", \"hardware_version\": " + jsonString(s.hardwareVersion) +
         ", \"software_version\": " + jsonString(s.softwareVersion) +
         ", \"image_length\": " + std::to_string(s.imageLength) + ", \"image_sha256\": " + jsonString(s.imageSha256) +
         "}\n";
}

}  // namespace veltrin
