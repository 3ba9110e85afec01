/*
 * Builds what inspect shows of a package: the identity texts converted from GBK, the image length
 * and the image's SHA-256 in hex. It renders the summary either as text lines or as one JSON
 * object. The object's members come from summaryJsonMembers, so other JSON output can embed the
 * same members.
 */
#include "tools/package_summary.h"

#include "tools/json_text.h"
#include "tools/sha256.h"

namespace veltrin::mubtool {

// The digest covers the image alone, not the .mub file, so it differs from
// PackageFile::fileSha256.
PackageSummary summarize(const PackageRecord& record) {
  return {identityFromGbk(record.programNumber, record.hardwareVersion, record.softwareVersion), record.image.size(),
          sha256Hex(record.image.data(), record.image.size())};
}

std::string summaryText(const PackageSummary& s) {
  return identityText(s.identity) + "image length: " + std::to_string(s.imageLength) + "\n" +
         "image sha256: " + s.imageSha256 + "\n";
}

std::string summaryJsonMembers(const PackageSummary& s) {
  return identityJsonMembers(s.identity) + ", \"image_length\": " + std::to_string(s.imageLength) +
         ", \"image_sha256\": " + jsonString(s.imageSha256);
}

std::string summaryJson(const PackageSummary& s) {
  // Appended, not "{" + ...: g++ 12 warns falsely (-Wrestrict) on that form.
  std::string json = "{";
  json += summaryJsonMembers(s);
  json += "}\n";
  return json;
}

}  // namespace veltrin::mubtool
