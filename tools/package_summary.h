#pragma once
// What `mubtool inspect` prints of a loaded package, in UTF-8.
#include <cstddef>
#include <string>

#include "core/program_state.h"

namespace veltrin {

struct PackageSummary {
  std::string programNumber;  // UTF-8
  std::string hardwareVersion;
  std::string softwareVersion;
  size_t imageLength = 0;
  std::string imageSha256;  // lower-case hex
};

PackageSummary summarize(const PackageRecord& record);
// One "name: value" line per item.
std::string summaryText(const PackageSummary& summary);
// Exactly one JSON object and a line end.
std::string summaryJson(const PackageSummary& summary);

}  // namespace veltrin
