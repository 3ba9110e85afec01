/*
 * Reads audit logs in blocks, splits them into lines, turns each line into an AuditRecord through
 * the JSON reader and folds the records into a LogReading that keeps only the latest record per
 * host and port. readAuditLog splits the lines and handles overlong and unterminated ones,
 * addRecord recovers a whole record from behind a torn start, and LogReading's add and skip keep
 * the counts. hostsOfFile is cleared as each file starts and checked as it ends, to flag a file
 * written by several hosts.
 */
#include "tools/report_log.h"

#include <cerrno>
#include <cstring>

#include "tools/report_file.h"
#include "tools/report_json.h"

namespace veltrin::mubtool {

namespace {

std::optional<Identity> identityOf(const JsonValue* v) {
  if (v == nullptr || v->kind != JsonValue::Kind::Object) return std::nullopt;
  return Identity{v->textOf("program_number"), v->textOf("hardware_version"), v->textOf("software_version")};
}

// Where a record starts: a host that died mid-line and wrote again later left
// the torn start in front of the next whole record.
constexpr char kRecordStart[] = "{\"time\"";

// Tries the whole line first; only when that fails is the last "{"time" start past position 0
// tried, so a whole record after a torn one is kept and the tear is named.
void addRecord(const std::string& line, const std::string& where, bool torn, LogReading& reading) {
  if (line.find_first_not_of(" \t\r") == std::string::npos) return;  // blank lines mean nothing
  std::optional<AuditRecord> record = auditRecordOf(line);
  if (const size_t last = line.rfind(kRecordStart); !record && last != std::string::npos && last > 0) {
    record = auditRecordOf(line.substr(last));
    if (record) reading.skip(where + ": torn record before a whole one, skipped");
  }
  if (!record) {
    reading.skip(where + (torn ? ": torn last line (no line end), skipped" : ": not an audit line, skipped"));
    return;
  }
  reading.add(std::move(*record));
}

}  // namespace

// Enough host names to tell a shared file; more are not kept.
constexpr size_t kHostsNamedPerFile = 4;

void LogReading::add(AuditRecord record) {
  ++records;
  // The set stops growing at four names, which is enough to show more than one host.
  if (hostsOfFile.size() < kHostsNamedPerFile) hostsOfFile.insert(record.host);
  AuditRecord& slot = latest[{record.host, record.port}];
  // Times compare as text, which orders timestamps of one fixed format; on equal times the record
  // read later wins because of >=.
  if (slot.time.empty() || record.time >= slot.time) slot = std::move(record);
}

void LogReading::skip(std::string whereAndWhy) {
  // Every skip is counted, but only the first kSkippedLinesNamed reasons are kept.
  if (linesSkipped++ < kSkippedLinesNamed) skipped.push_back(std::move(whereAndWhy));
}

std::optional<AuditRecord> auditRecordOf(const std::string& line) {
  // A log opened and saved by an editor may have gained a byte-order mark.
  constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
  // rfind from position 0 only matches at the very start, so a mark anywhere else stays in the
  // line.
  const bool marked = line.rfind(kByteOrderMark, 0) == 0;
  const std::optional<JsonValue> json = parseJson(marked ? line.substr(3) : line);
  if (!json || json->kind != JsonValue::Kind::Object) return std::nullopt;
  AuditRecord r;
  r.time = json->textOf("time");
  r.host = json->textOf("host");
  r.port = json->textOf("port");
  r.result = json->textOf("result");
  // The host member must be present but may be empty or not a string, which leaves host empty;
  // time, port and result must be non-empty strings.
  if (r.time.empty() || r.port.empty() || r.result.empty() || json->member("host") == nullptr) return std::nullopt;
  r.package = identityOf(json->member("package"));
  if (r.package) r.packageSha256 = json->member("package")->textOf("image_sha256");
  r.machineBefore = identityOf(json->member("machine_before"));
  if (const JsonValue* code = json->member("exit_code"); code != nullptr && code->kind == JsonValue::Kind::Number)
    r.exitCode = static_cast<int>(code->number);
  r.message = json->textOf("message");
  if (const JsonValue* v = json->member("verified"); v != nullptr && v->kind == JsonValue::Kind::Bool)
    r.verified = v->boolean;
  r.plan = json->textOf("plan");
  r.toolVersion = json->textOf("tool_version");
  return r;
}

bool readAuditLog(const std::string& utf8Path, LogReading& reading, std::string& error) {
  FILE* file = openLogForReading(utf8Path);
  if (file == nullptr) {
    error = "cannot read " + utf8Path + ": " + std::strerror(errno);
    return false;
  }
  reading.hostsOfFile.clear();
  std::string line;
  bool overlong = false;
  uint64_t lineNumber = 0;
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
    for (size_t at = 0; at < n; ++at) {
      if (buffer[at] != '\n') {
        // Past kAuditLineBound bytes the rest of the line is dropped and the line is only flagged;
        // a carriage return before the line end stays, and the JSON reader treats it as a blank.
        if (line.size() < kAuditLineBound) line += buffer[at];
        else overlong = true;
        continue;
      }
      ++lineNumber;
      ++reading.linesRead;
      const std::string where = utf8Path + ":" + std::to_string(lineNumber);
      if (overlong) reading.skip(where + ": longer than an audit line, skipped");
      else addRecord(line, where, false, reading);
      line.clear();
      overlong = false;
    }
  }
  const bool readFailed = std::ferror(file) != 0;
  // errno is saved before fclose, which may change it.
  const int readErrno = errno;
  std::fclose(file);
  if (readFailed) {
    error = "cannot read " + utf8Path + ": " + std::strerror(readErrno);
    return false;
  }
  // Bytes after the last line end form a torn last line, numbered one past the last whole line.
  if (!line.empty() || overlong) {
    ++reading.linesRead;
    const std::string where = utf8Path + ":" + std::to_string(lineNumber + 1);
    if (overlong) reading.skip(where + ": longer than an audit line, skipped");
    else addRecord(line, where, true, reading);
  }
  if (reading.hostsOfFile.size() > 1) {
    std::string hosts;
    for (const std::string& host : reading.hostsOfFile) hosts += (hosts.empty() ? "" : ", ") + host;
    reading.sharedFiles.push_back(utf8Path + ": lines of several hosts (" + hosts +
                                  "); give each host its own log, several hosts appending to one file can tear lines");
  }
  return true;
}

}  // namespace veltrin::mubtool
