/*
 * Turns finished MachineReports into text for people and JSON for scripts and the audit log. The
 * builders in the unnamed namespace each return a run of JSON members starting with a comma
 * (resultFields excepted), and reportJson and auditLine join them in a fixed order. resultName,
 * planName and outcomeName map a report to the words used in both tables and JSON, and resultLine
 * gives its message on one line.
 */
#include "tools/run_report.h"

#include <cstdio>

#include "tools/console_text.h"
#include "tools/exit_codes.h"
#include "tools/identity.h"
#include "tools/json_text.h"
#include "tools/run_texts.h"
#include "tools/tool_version.h"
#include "tools/terminal_text.h"
#include "tools/text_table.h"

namespace veltrin::mubtool {

namespace {

// One decimal: 12.34 seconds becomes "12.3".
std::string seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f", value);
  return text;
}

// An unidentified machine gives JSON null rather than an object of empty texts.
std::string identityJson(const MachineReport& r) {
  if (!r.identified) return "null";
  // Appended, not "{" + ...: g++ 12 warns falsely (-Wrestrict) on that form.
  std::string json = "{";
  json += identityJsonMembers(utf8Identity(r.identity));
  json += "}";
  return json;
}

std::string identityAfterJson(const MachineReport& r) {
  if (!r.identityAfter) return "null";
  std::string json = "{";
  json += identityJsonMembers(utf8Identity(*r.identityAfter));
  json += "}";
  return json;
}

// Two decimals here, against one in the run notes.
std::string latencyJson(const MachineReport& r) {
  if (!r.replyLatencyMs) return "null";
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f", *r.replyLatencyMs);
  return text;
}

std::string resultFields(const MachineReport& r) {
  std::string fields = "\"result\": " + jsonString(resultName(r)) +
                       ", \"exit_code\": " + std::to_string(r.exitCode) +
                       ", \"message\": " + jsonString(resultLine(r));
  // detail is a string only for a machine that failed without being identified, else null, the
  // same test runNotes uses.
  const bool detailed = !r.detail.empty() && r.exitCode != kExitSuccess && !r.identified;
  fields += ", \"detail\": " + (detailed ? jsonString(r.detail) : std::string("null"));
  return fields + ", \"elapsed_s\": " + seconds(r.elapsedSeconds);
}

std::string upgradeFields(const MachineReport& r) {
  // verified is written as true or false, or null when the report holds no answer.
  return ", \"frames_resent\": " + std::to_string(r.framesResent) + ", \"reply_latency_ms\": " + latencyJson(r) +
         ", \"verified\": " + (r.verified ? (*r.verified ? "true" : "false") : "null") +
         ", \"machine_after\": " + identityAfterJson(r);
}

std::string planFields(const MachineReport& r) {
  const char* plan = planName(r);
  std::string fields = ", \"plan\": " + (plan ? jsonString(plan) : std::string("null"));
  // reason names the mismatch only for the two refusing verdicts; every other verdict, and no
  // verdict, give null.
  const char* reason = !r.verdict                                      ? nullptr
                       : *r.verdict == PackageVerdict::HardwareMismatch ? "hardware"
                       : *r.verdict == PackageVerdict::ModelMismatch    ? "model"
                                                                        : nullptr;
  return fields + ", \"reason\": " + (reason ? jsonString(reason) : std::string("null"));
}

std::string versionField() { return ", \"tool_version\": " + jsonString(toolVersion()); }

}  // namespace

// Every exit code not listed gives "error".
const char* outcomeName(int exitCode) {
  switch (exitCode) {
    case kExitSuccess: return "completed";
    case kExitWouldUpgrade: return "would-upgrade";
    case kExitRefusedByCheck: return "refused";
    case kExitPortInUse: return "port-in-use";
    case kExitConnectionFailed: return "connection-failed";
    case kExitRefusedByMachine: return "refused-by-machine";
    case kExitStopped: return "stopped";
    case kExitCommunicationFailed: return "communication-failed";
    case kExitDeviceLost: return "device-lost";
    case kExitNotVerified: return "not-verified";
    default: return "error";
  }
}

std::string resultLine(const MachineReport& r) { return oneLine(gbkToUtf8(r.resultText)); }

std::string summaryTable(const std::vector<MachineReport>& reports) {
  // Port and result texts pass through terminalSafe, and elapsed is right-aligned with an " s"
  // suffix.
  TextTable table({{"port"}, {"elapsed", Align::Right}, {"machine before"}, {"result"}});
  for (const MachineReport& r : reports) {
    table.addRow({terminalSafe(r.port), seconds(r.elapsedSeconds) + " s", r.identified ? identityLine(r) : "-",
                  terminalSafe(resultLine(r))});
  }
  return table.text();
}

std::string planTable(const std::vector<MachineReport>& reports) {
  TextTable table({{"port"}, {"machine"}, {"plan"}, {"result"}});
  for (const MachineReport& r : reports) {
    const char* plan = planName(r);
    // A machine without a plan shows its result word in the plan column, so that column is never
    // empty.
    table.addRow({terminalSafe(r.port), r.identified ? identityLine(r) : "-", plan ? plan : resultName(r),
                  terminalSafe(resultLine(r))});
  }
  return table.text();
}

// Members come in one fixed order, port, machine, check's plan and reason, the result members,
// upgrade's members, then tool_version, whatever the outcome, so every line of one kind has the
// same keys.
std::string reportJson(const MachineReport& r, MachineCommandKind kind, const std::string& prefix) {
  std::string json = "{" + prefix + "\"port\": " + jsonString(r.port) + ", \"machine\": " + identityJson(r);
  if (kind == MachineCommandKind::Check) json += planFields(r);
  json += ", " + resultFields(r);
  if (kind == MachineCommandKind::Upgrade) json += upgradeFields(r);
  return json + versionField() + "}\n";
}

std::string packageJson(const PackageIdentity& p) {
  // Appended around the members, not built from a literal: g++ 12 warns
  // falsely (-Wrestrict) on "{" + text in the Windows build.
  std::string json = summaryJsonMembers(p.summary);
  json.insert(0, 1, '{');
  json += ", \"file_sha256\": " + jsonString(p.fileSha256);
  json += ", \"signed_by\": " + (p.signer.empty() ? std::string("null") : jsonString(p.signer));
  json += '}';
  return json;
}

std::string auditLine(const MachineReport& r, const PackageIdentity& p, const std::string& utcTime,
                      const std::string& hostName) {
  // The line must start with the time member, because the report reader looks for the text {"time"
  // to find a whole record behind a torn one; the upgrade members are added whatever the command.
  return "{\"time\": " + jsonString(utcTime) + ", \"host\": " + jsonString(hostName) +
         ", \"port\": " + jsonString(r.port) + ", \"package\": " + packageJson(p) +
         ", \"machine_before\": " + identityJson(r) + ", " +
         resultFields(r) + upgradeFields(r) + versionField() + "}\n";
}

const char* resultName(const MachineReport& r) {
  // already-current wins over a verdict, and a verdict over the exit code: a checked machine reads
  // "checked" whatever its exit code.
  if (r.alreadyCurrent) return "already-current";
  if (r.verdict) return "checked";
  return outcomeName(r.exitCode);
}

const char* planName(const MachineReport& r) {
  if (!r.verdict) return nullptr;
  switch (*r.verdict) {
    case PackageVerdict::Fits: return run_texts::kPlanUpgrade;
    case PackageVerdict::SameVersion: return run_texts::kPlanSameVersion;
    case PackageVerdict::OlderVersion: return run_texts::kPlanOlderVersion;
    case PackageVerdict::HardwareMismatch:
    case PackageVerdict::ModelMismatch: return run_texts::kPlanRefused;
  }
  // Reached only for a verdict value outside the listed cases.
  return nullptr;
}

}  // namespace veltrin::mubtool
