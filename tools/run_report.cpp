#include "tools/run_report.h"

#include <cstdio>

#include "tools/console_text.h"
#include "tools/exit_codes.h"
#include "tools/identity.h"
#include "tools/json_text.h"
#include "tools/terminal_text.h"
#include "tools/text_table.h"

namespace veltrin::mubtool {

namespace {

std::string seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f", value);
  return text;
}

std::string identityJson(const MachineReport& r) {
  if (!r.identified) return "null";
  // Appended, not "{" + ...: g++ 12 warns falsely (-Wrestrict) on that form.
  std::string json = "{";
  json += identityJsonMembers(utf8Identity(r.identity));
  json += "}";
  return json;
}

std::string resultFields(const MachineReport& r) {
  std::string fields = "\"result\": " + jsonString(outcomeName(r.exitCode)) +
                       ", \"exit_code\": " + std::to_string(r.exitCode) +
                       ", \"message\": " + jsonString(resultLine(r));
  if (!r.detail.empty() && r.exitCode != kExitSuccess) fields += ", \"detail\": " + jsonString(r.detail);
  return fields + ", \"elapsed_s\": " + seconds(r.elapsedSeconds) +
         ", \"frames_resent\": " + std::to_string(r.framesResent);
}

}  // namespace

const char* outcomeName(int exitCode) {
  switch (exitCode) {
    case kExitSuccess: return "completed";
    case kExitRefusedByCheck: return "refused";
    case kExitPortInUse: return "port-in-use";
    case kExitConnectionFailed: return "connection-failed";
    case kExitRefusedByMachine: return "refused-by-machine";
    case kExitStopped: return "stopped";
    case kExitCommunicationFailed: return "communication-failed";
    case kExitDeviceLost: return "device-lost";
    default: return "error";
  }
}

std::string resultLine(const MachineReport& r) { return oneLine(gbkToUtf8(r.resultText)); }

std::string summaryTable(const std::vector<MachineReport>& reports) {
  TextTable table({{"port"}, {"elapsed", Align::Right}, {"machine before"}, {"result"}});
  for (const MachineReport& r : reports) {
    table.addRow({terminalSafe(r.port), seconds(r.elapsedSeconds) + " s", r.identified ? identityLine(r) : "-",
                  terminalSafe(resultLine(r))});
  }
  return table.text();
}

std::string reportJson(const MachineReport& r) {
  return "{\"port\": " + jsonString(r.port) + ", \"machine\": " + identityJson(r) + ", " + resultFields(r) + "}\n";
}

std::string auditLine(const MachineReport& r, const PackageIdentity& p, const std::string& utcTime,
                      const std::string& hostName) {
  return "{\"time\": " + jsonString(utcTime) + ", \"host\": " + jsonString(hostName) +
         ", \"port\": " + jsonString(r.port) + ", \"package\": {" + summaryJsonMembers(p.summary) +
         ", \"file_sha256\": " + jsonString(p.fileSha256) + "}, \"machine_before\": " + identityJson(r) + ", " +
         resultFields(r) + "}\n";
}

}  // namespace veltrin::mubtool
