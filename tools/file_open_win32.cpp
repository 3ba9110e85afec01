/*
 * Opens files by UTF-8 path on Windows through _wfopen and reads an open file's 64-bit size with
 * _fstat64.
 */
#include <windows.h>

#include <sys/stat.h>

#include <cerrno>

#include "core/win32/wide_text.h"
#include "tools/file_open.h"

namespace veltrin::mubtool {

std::FILE* openFile(const std::string& utf8Path, const char* mode) {
  // The mode is converted too, because _wfopen takes it as a wide string.
  const std::optional<std::wstring> path = toWide(utf8Path, kUtf8CodePage);
  const std::optional<std::wstring> wideMode = toWide(mode, kUtf8CodePage);
  if (!path || !wideMode) {
    errno = EINVAL;  // a path that is no UTF-8
    return nullptr;
  }
  return _wfopen(path->c_str(), wideMode->c_str());
}

bool openFileSize(std::FILE* file, uint64_t& size) {
  struct _stat64 status;
  if (_fstat64(_fileno(file), &status) != 0) return false;
  size = static_cast<uint64_t>(status.st_size);
  return true;
}

}  // namespace veltrin::mubtool
