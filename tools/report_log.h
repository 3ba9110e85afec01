#pragma once
// The audit log as `mubtool report` reads it: one JSON object per line, as
// `upgrade --log` appends them on each host. Read tolerantly: unknown fields
// are ignored, a line that is not an audit record is skipped and counted,
// and a last line without its line end (a host that died while writing it)
// is a torn line, skipped without failing.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/identity.h"

namespace veltrin::mubtool {

// A line longer than this is no audit line (one is well under 4 KiB); it is
// skipped without being held in memory.
inline constexpr size_t kAuditLineBound = 64 * 1024;

struct AuditRecord {
  std::string time;  // "2026-05-04T09:30:12Z"
  std::string host;
  std::string port;
  std::optional<Identity> package;  // the package's identity texts, UTF-8 as logged
  std::string packageSha256;        // the image's
  std::optional<Identity> machineBefore;
  std::string result;  // "completed", "communication-failed", ...
  int exitCode = -1;
  std::string message;
  std::optional<bool> verified;
  std::string plan;         // check's lines: "upgrade", "same-version", ...
  std::string toolVersion;  // the mubtool that wrote the line, when it says
};

// At most this many skipped lines are named; the rest are counted.
inline constexpr size_t kSkippedLinesNamed = 100;

struct LogReading {
  // The latest record of each machine (host and port): memory grows with the
  // machines, not with the length of the logs. The latest is the one with
  // the latest time; of two with the same time, the one read last.
  std::map<std::pair<std::string, std::string>, AuditRecord> latest;
  uint64_t linesRead = 0;
  uint64_t records = 0;
  uint64_t linesSkipped = 0;
  // "FILE:LINE: reason" for the first skipped lines.
  std::vector<std::string> skipped;
  // "FILE: ..." for each file that holds the lines of more than one host:
  // hosts appending to one file over a share can tear each other's lines.
  std::vector<std::string> sharedFiles;
  // The hosts of the file being read (the first few).
  std::set<std::string> hostsOfFile;

  void add(AuditRecord record);
  void skip(std::string whereAndWhy);
};

// The record of one line, or none when it is not an audit record (not JSON,
// or without time, host, port and result).
std::optional<AuditRecord> auditRecordOf(const std::string& line);

// Reads the log at `utf8Path` into `reading`. False with `error` set (the
// system's reason) when the file cannot be opened or read.
bool readAuditLog(const std::string& utf8Path, LogReading& reading, std::string& error);

}  // namespace veltrin::mubtool
