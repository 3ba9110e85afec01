/*
 * Implements AuditLog over a POSIX file descriptor kept in File beside a mutex. open sets the
 * descriptor, append writes each line under the lock, and the destructor closes the descriptor if
 * open obtained one, even when open later failed. O_APPEND puts every write at the file's current
 * end, so lines from several processes do not overwrite each other.
 */
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <mutex>

#include "tools/audit_log.h"

namespace veltrin::mubtool {

struct AuditLog::File {
  int fd = -1;
  std::mutex mutex;
};

AuditLog::AuditLog() : file_(std::make_unique<File>()) {}

AuditLog::~AuditLog() {
  if (file_->fd >= 0) ::close(file_->fd);
}

bool AuditLog::open(const std::string& utf8Path, std::string& reason) {
  // 0644 applies only when the file is created, and O_CLOEXEC keeps the descriptor out of child
  // processes.
  file_->fd = ::open(utf8Path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (file_->fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  // An empty write and a sync: a file that takes neither fails now.
  if (::write(file_->fd, "", 0) < 0 || ::fsync(file_->fd) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  return true;
}

bool AuditLog::append(const std::string& line, std::string& reason) {
  const std::lock_guard<std::mutex> lock(file_->mutex);
  // A log whose open failed or was never called reports EBADF's text instead of writing.
  if (file_->fd < 0) {
    reason = std::strerror(EBADF);
    return false;
  }
  ssize_t n = 0;
  do {
    n = ::write(file_->fd, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    reason = std::strerror(errno);
    return false;
  }
  // A partial write is not continued, so a line is never split into two writes.
  if (static_cast<size_t>(n) != line.size()) {
    reason = "short write (" + std::to_string(n) + " of " + std::to_string(line.size()) + " bytes)";
    return false;
  }
  if (::fsync(file_->fd) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace veltrin::mubtool
