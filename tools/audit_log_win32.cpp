/*
 * Implements AuditLog over a Win32 file handle kept in File beside a mutex. open converts the
 * UTF-8 path to UTF-16 and opens the file, append writes and flushes each line under the lock, and
 * the destructor closes any handle open obtained. Asking only for FILE_APPEND_DATA puts every
 * write at the file's current end, so lines from several processes do not overwrite each other.
 */
#include <windows.h>

#include <mutex>

#include "core/win32/wide_text.h"
#include "tools/audit_log.h"
#include "tools/system_facts.h"

namespace veltrin::mubtool {

struct AuditLog::File {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::mutex mutex;
};

AuditLog::AuditLog() : file_(std::make_unique<File>()) {}

AuditLog::~AuditLog() {
  if (file_->handle != INVALID_HANDLE_VALUE) CloseHandle(file_->handle);
}

bool AuditLog::open(const std::string& utf8Path, std::string& reason) {
  // OPEN_ALWAYS creates a missing file and keeps an existing one's lines, and the share flags let
  // other processes read and append at the same time.
  file_->handle = CreateFileW(toWide(utf8Path, kUtf8CodePage)->c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
  if (file_->handle == INVALID_HANDLE_VALUE) {
    reason = systemErrorReason(GetLastError());
    return false;
  }
  DWORD written = 0;
  if (!WriteFile(file_->handle, "", 0, &written, nullptr) || !FlushFileBuffers(file_->handle)) {
    reason = systemErrorReason(GetLastError());
    return false;
  }
  return true;
}

bool AuditLog::append(const std::string& line, std::string& reason) {
  const std::lock_guard<std::mutex> lock(file_->mutex);
  DWORD written = 0;
  if (!WriteFile(file_->handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
      !FlushFileBuffers(file_->handle)) {
    reason = systemErrorReason(GetLastError());
    return false;
  }
  if (written != line.size()) {
    reason = "short write (" + std::to_string(written) + " of " + std::to_string(line.size()) + " bytes)";
    return false;
  }
  return true;
}

}  // namespace veltrin::mubtool
