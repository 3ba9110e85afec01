/*
 * Reads and writes whole files by UTF-8 path, opening them and asking their size through openFile
 * and openFileSize.
 */
#include "tools/file_bytes.h"

#include <cerrno>
#include <cstdio>

#include "tools/file_open.h"

namespace veltrin::mubtool {
namespace {

// Closes `file` keeping the errno of the failure that came before.
void closeKeepingError(std::FILE* file) {
  // fclose may change errno; this keeps the reason of the earlier failure.
  const int error = errno;
  std::fclose(file);
  errno = error;
}

}  // namespace

BoundedRead readFileBytesWithin(const std::string& utf8Path, size_t maxSize, Bytes& out) {
  std::FILE* f = openFile(utf8Path, "rb");
  if (f == nullptr) return BoundedRead::kUnreadable;
  uint64_t size = 0;
  if (!openFileSize(f, size)) {
    closeKeepingError(f);
    return BoundedRead::kUnreadable;
  }
  // A file over the cap is refused before any byte is read.
  if (size > maxSize) {
    std::fclose(f);
    return BoundedRead::kTooLarge;
  }
  out.clear();
  out.reserve(static_cast<size_t>(size));
  uint8_t buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) {
    // The file may grow while it is read, so the running total is checked too and the partial
    // bytes are released.
    if (out.size() + n > maxSize) {
      std::fclose(f);
      Bytes().swap(out);
      return BoundedRead::kTooLarge;
    }
    out.insert(out.end(), buffer, buffer + n);
  }
  const bool ok = std::ferror(f) == 0;
  closeKeepingError(f);
  return ok ? BoundedRead::kRead : BoundedRead::kUnreadable;
}

bool writeFileBytes(const std::string& utf8Path, const Bytes& bytes) {
  std::FILE* f = openFile(utf8Path, "wb");
  if (f == nullptr) return false;
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const int error = errno;
  const bool closed = std::fclose(f) == 0;
  // A failed write's errno wins; if only fclose fails, its errno stays.
  if (!written) errno = error;
  return closed && written;
}

}  // namespace veltrin::mubtool
