#pragma once
// The --log file, the audit trail: opened once before any port is touched,
// so that a path that cannot be written fails the command before a machine
// is changed; then one line per machine, appended, flushed and synced to
// the disk as soon as that machine's run ends (a process killed later loses
// no record). Several processes may append to one local file: each line is
// one write on a file opened for appending.
#include <memory>
#include <string>

namespace veltrin::mubtool {

class AuditLog {
 public:
  AuditLog();
  ~AuditLog();
  AuditLog(const AuditLog&) = delete;
  AuditLog& operator=(const AuditLog&) = delete;

  // Opens (creating) the file for appending and tries a write and a sync on
  // it; false with the system's reason in `reason`.
  bool open(const std::string& utf8Path, std::string& reason);
  // One whole line (with its line end), written and synced; false with the
  // system's reason. Safe from several threads.
  bool append(const std::string& line, std::string& reason);

 private:
  struct File;
  std::unique_ptr<File> file_;
};

}  // namespace veltrin::mubtool
