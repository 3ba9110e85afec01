#pragma once
// A campaign at a glance, from the audit records of every host: machines by
// their latest result, by package and by host; the latest result of each
// machine (a machine is a port on a host); and the machines that still need
// their package.
#include <map>
#include <string>
#include <vector>

#include "tools/report_log.h"

namespace veltrin::mubtool {

// A machine's latest result leaves it needing nothing more: it completed
// (verified or not asked to be), it already ran the package's version or a
// newer one, or check found it so.
bool machineIsDone(const AuditRecord& latest);

struct HostTally {
  std::string host;
  size_t machines = 0;
  size_t done = 0;
};

struct Campaign {
  // Latest record per machine, by host and then port.
  std::vector<AuditRecord> latest;
  // Machines counted by their latest result and package ("identity (sha)").
  std::map<std::string, size_t> byResult;
  std::map<std::string, size_t> byPackage;
  std::vector<HostTally> byHost;
};

Campaign campaignOf(const LogReading& reading);

// "identity (sha256 1234abcd5678)", or "-" for a line without its package
// (as logged: make it terminal-safe to show it).
std::string packageLabel(const AuditRecord& record);

// The campaign for people (terminal-safe, aligned tables) and for programs.
std::string campaignText(const Campaign& campaign, const LogReading& reading);
std::string campaignJson(const Campaign& campaign, const LogReading& reading);

}  // namespace veltrin::mubtool
