/*
 * Summarises an upgrade campaign from audit logs. campaignOf takes the latest record for each
 * machine from a LogReading and tallies the records by result, by package label and by host,
 * counting machines done per host with machineIsDone. campaignText and campaignJson render that
 * Campaign, together with the reading's line counts, as tables or as one JSON object. Both outputs
 * list every machine, then separately those not yet done.
 */
#include "tools/report_campaign.h"

#include <algorithm>

#include "tools/json_text.h"
#include "tools/terminal_text.h"
#include "tools/text_table.h"

namespace veltrin::mubtool {

namespace {

// Number of leading hex digits of the image digest shown in package labels.
constexpr size_t kShortSha = 12;

std::string resultLabel(const AuditRecord& r) {
  std::string label = r.result;
  // The suffix is added only when verified holds true; false or absent adds nothing.
  if (r.verified && *r.verified) label += " (verified)";
  if (!r.plan.empty()) label += " (plan: " + r.plan + ")";
  return terminalSafe(label);
}

std::string identityOrDash(const std::optional<Identity>& identity) {
  return identity ? identityLine(*identity) : std::string("-");
}

// std::map iterates in key order, so the members come out sorted by name; an empty map gives "{}".
std::string countsJson(const std::map<std::string, size_t>& counts) {
  std::string json = "{";
  for (const auto& [name, count] : counts) {
    if (json.size() > 1) json += ", ";
    json += jsonString(name) + ": " + std::to_string(count);
  }
  return json + "}";
}

std::string identityJson(const std::optional<Identity>& identity) {
  if (!identity) return "null";
  std::string json = "{";
  json += identityJsonMembers(*identity);
  return json + "}";
}

std::string machineJson(const AuditRecord& r) {
  std::string json = "{\"host\": " + jsonString(r.host) + ", \"port\": " + jsonString(r.port) +
                     ", \"time\": " + jsonString(r.time) + ", \"machine_before\": " + identityJson(r.machineBefore) +
                     ", \"package\": " + identityJson(r.package) +
                     ", \"image_sha256\": " + jsonString(r.packageSha256) + ", \"result\": " + jsonString(r.result);
  // A negative exit code is written as null.
  json += ", \"exit_code\": " + (r.exitCode >= 0 ? std::to_string(r.exitCode) : std::string("null"));
  // verified has three states: true, false, or null when no verification was recorded.
  json += ", \"verified\": " + (r.verified ? std::string(*r.verified ? "true" : "false") : std::string("null"));
  json += ", \"message\": " + jsonString(r.message);
  json += ", \"done\": " + std::string(machineIsDone(r) ? "true" : "false");
  return json + "}";
}

std::string counted(uint64_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

// A completed, verified or already-current result counts as done unless verification reported
// false; an absent verified counts as done. Any other result counts as done only when the plan is
// same-version or older-version. For example, "completed" with verified false is not done.
bool machineIsDone(const AuditRecord& r) {
  if (r.result == "completed" || r.result == "verified" || r.result == "already-current") return r.verified != false;
  return r.plan == "same-version" || r.plan == "older-version";
}

// For example "X / V1.0 / 2.05 (sha256 " followed by the first 12 hex digits and ")". Without a
// package the label is "-".
std::string packageLabel(const AuditRecord& r) {
  if (!r.package) return "-";
  // As logged: identityLine would escape the texts, and this label is JSON's too.
  std::string label =
      r.package->programNumber + " / " + r.package->hardwareVersion + " / " + r.package->softwareVersion;
  // substr takes the whole digest when it is shorter than 12 characters.
  if (!r.packageSha256.empty()) label += " (sha256 " + r.packageSha256.substr(0, kShortSha) + ")";
  return label;
}

Campaign campaignOf(const LogReading& reading) {
  Campaign c;
  std::map<std::string, HostTally> hosts;
  // One record per key of reading.latest, in key order; each host's tally is keyed by its host
  // name.
  for (const auto& [key, latest] : reading.latest) {
    const AuditRecord* record = &latest;
    c.latest.push_back(*record);
    ++c.byResult[record->result];
    ++c.byPackage[packageLabel(*record)];
    HostTally& host = hosts[record->host];
    host.host = record->host;
    ++host.machines;
    if (machineIsDone(*record)) ++host.done;
  }
  // Because hosts is a std::map, byHost comes out sorted by host name.
  for (auto& [name, tally] : hosts) c.byHost.push_back(tally);
  return c;
}

std::string campaignText(const Campaign& c, const LogReading& reading) {
  size_t done = 0;
  // Recounts done from the records; the total equals the sum of the per-host done counts.
  for (const AuditRecord& r : c.latest) done += machineIsDone(r) ? 1 : 0;
  std::string out = "campaign: " + counted(c.latest.size(), "machine") + " on " + counted(c.byHost.size(), "host") +
                    ", " + std::to_string(done) + " done, " + std::to_string(c.latest.size() - done) +
                    " still need their package (" + counted(reading.linesRead, "log line") + ", " +
                    std::to_string(reading.linesSkipped) + " skipped)\n";
  // With no records, only the headline and this line are printed, with no tables.
  if (c.latest.empty()) return out + "no audit record in the logs: nothing is known of any machine\n";

  TextTable results({{"result"}, {"machines", Align::Right}});
  for (const auto& [name, count] : c.byResult) results.addRow({terminalSafe(name), std::to_string(count)});
  TextTable packages({{"package"}, {"machines", Align::Right}});
  for (const auto& [name, count] : c.byPackage) packages.addRow({terminalSafe(name), std::to_string(count)});
  TextTable hosts({{"host"}, {"machines", Align::Right}, {"done", Align::Right}, {"to do", Align::Right}});
  for (const HostTally& h : c.byHost)
    hosts.addRow({terminalSafe(h.host), std::to_string(h.machines), std::to_string(h.done),
                  std::to_string(h.machines - h.done)});
  TextTable machines({{"host"}, {"port"}, {"time"}, {"machine before"}, {"package"}, {"result"}, {"message"}});
  TextTable needing({{"host"}, {"port"}, {"result"}, {"package"}});
  for (const AuditRecord& r : c.latest) {
    machines.addRow({terminalSafe(r.host), terminalSafe(r.port), terminalSafe(r.time),
                     identityOrDash(r.machineBefore), terminalSafe(packageLabel(r)), resultLabel(r),
                     terminalSafe(oneLine(r.message))});
    if (!machineIsDone(r)) needing.addRow({terminalSafe(r.host), terminalSafe(r.port), resultLabel(r), terminalSafe(packageLabel(r))});
  }
  out += "\nby result:\n" + results.text() + "\nby package:\n" + packages.text() + "\nby host:\n" + hosts.text() +
         "\nlatest result per machine:\n" + machines.text();
  // The table of machines still needing their package appears only when at least one machine is
  // not done.
  out += done == c.latest.size() ? "\nno machine still needs its package\n"
                                 : "\nstill need their package:\n" + needing.text();
  return out;
}

// Every array is always present, empty when there is nothing to list. need_package repeats the
// full machine objects of the machines not done. A host object carries machines and done but no
// "to do" count.
std::string campaignJson(const Campaign& c, const LogReading& reading) {
  std::string machines, needing;
  for (const AuditRecord& r : c.latest) {
    machines += (machines.empty() ? "" : ", ") + machineJson(r);
    if (!machineIsDone(r)) needing += (needing.empty() ? "" : ", ") + machineJson(r);
  }
  std::string hosts;
  for (const HostTally& h : c.byHost) {
    hosts += (hosts.empty() ? "{" : ", {") + std::string("\"host\": ") + jsonString(h.host) +
             ", \"machines\": " + std::to_string(h.machines) + ", \"done\": " + std::to_string(h.done) + "}";
  }
  // The reading's skipped entries and shared files pass through as JSON string arrays, in the
  // reading's order.
  std::string skipped, shared;
  for (const std::string& s : reading.skipped) skipped += (skipped.empty() ? "" : ", ") + jsonString(s);
  for (const std::string& s : reading.sharedFiles) shared += (shared.empty() ? "" : ", ") + jsonString(s);
  return "{\"lines_read\": " + std::to_string(reading.linesRead) +
         ", \"lines_skipped\": " + std::to_string(reading.linesSkipped) + ", \"skipped\": [" + skipped +
         "], \"shared_files\": [" + shared + "], \"by_result\": " + countsJson(c.byResult) + ", \"by_package\": " + countsJson(c.byPackage) +
         ", \"by_host\": [" + hosts + "], \"machines\": [" + machines + "], \"need_package\": [" + needing + "]}\n";
}

}  // namespace veltrin::mubtool
