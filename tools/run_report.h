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
  std::string signer;      // the trusted key that signed it; empty when not verified
};

// The package as the audit log and the JSON stream name it: its texts, the
// file's SHA-256 and "signed_by" (null when no trusted key vouched for it).
std::string packageJson(const PackageIdentity& p);

// One line per machine: port, identity before, result, elapsed seconds.
std::string summaryTable(const std::vector<MachineReport>& reports);
// check's table: one row per machine with port, identity, plan, message.
std::string planTable(const std::vector<MachineReport>& reports);
// One JSON object and a line end, of the same members whatever the outcome:
// port, machine, (check: plan and reason), result, exit_code, message,
// detail, elapsed_s, (upgrade: frames_resent, reply_latency_ms, verified,
// machine_after), tool_version. `prefix`: members that go first.
std::string reportJson(const MachineReport& report, MachineCommandKind kind, const std::string& prefix = "");
// One JSON line for the audit trail: time, host, port, package, identity
// before, the upgrade's result members and the tool's version.
std::string auditLine(const MachineReport& report, const PackageIdentity& package, const std::string& utcTime,
                      const std::string& hostName);

// The result text on one line (the window's texts hold line breaks).
std::string resultLine(const MachineReport& report);
// The outcome as a word for scripts: "completed", "refused", ...
const char* outcomeName(int exitCode);
// The report's outcome word: outcomeName, or "already-current" for a
// machine --skip-current left alone.
const char* resultName(const MachineReport& report);
// check's plan for the machine: "upgrade", "same-version", "older-version",
// "refused", or nullptr when it was not identified.
const char* planName(const MachineReport& report);

}  // namespace veltrin::mubtool
