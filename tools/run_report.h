#pragma once
// What mubtool prints and logs about finished runs, in UTF-8.
#include <string>
#include <vector>

#include "tools/machine_run.h"
#include "tools/package_summary.h"

namespace veltrin::mubtool {

// The package a run used, for the audit trail.
struct PackageIdentity {
  PackageSummary summary;
  std::string fileSha256;  // of the .mub file itself
};

// One line per machine: port, identity before, result, elapsed seconds.
std::string summaryTable(const std::vector<MachineReport>& reports);
// One JSON object and a line end.
std::string reportJson(const MachineReport& report);
// One JSON line for the audit trail: time, host, port, package, identity
// before, result, elapsed and frames resent.
std::string auditLine(const MachineReport& report, const PackageIdentity& package, const std::string& utcTime,
                      const std::string& hostName);

// The result text on one line (the window's texts hold line breaks).
std::string resultLine(const MachineReport& report);
// The outcome as a word for scripts: "completed", "refused", ...
const char* outcomeName(int exitCode);

}  // namespace veltrin::mubtool
