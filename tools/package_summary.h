#pragma once
// What `mubtool inspect` prints of a loaded package, in UTF-8.
#include <cstddef>
#include <string>

#include "core/program_state.h"
#include "tools/identity.h"

namespace veltrin::mubtool {

struct PackageSummary {
  Identity identity;
  size_t imageLength = 0;
  std::string imageSha256;  // lower-case hex
};

PackageSummary summarize(const PackageRecord& record);
// One "name: value" line per item.
std::string summaryText(const PackageSummary& summary);
// The identity, image length and digest as JSON members, without braces.
std::string summaryJsonMembers(const PackageSummary& summary);
// Exactly one JSON object and a line end.
std::string summaryJson(const PackageSummary& summary);

}  // namespace veltrin::mubtool
