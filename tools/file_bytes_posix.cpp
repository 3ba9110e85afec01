/*
 * Reads and writes whole files on POSIX with fopen, which takes the UTF-8 path bytes as they are.
 */
#include <cerrno>
#include <cstdio>

#include "tools/file_bytes.h"

namespace veltrin::mubtool {

bool readFileBytes(const std::string& utf8Path, Bytes& out) {
  FILE* f = std::fopen(utf8Path.c_str(), "rb");
  if (f == nullptr) return false;
  out.clear();
  uint8_t buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) out.insert(out.end(), buffer, buffer + n);
  const bool ok = std::ferror(f) == 0;
  // errno is saved before fclose so that a read error's reason reaches the caller.
  const int error = errno;
  std::fclose(f);
  errno = error;
  return ok;
}

bool writeFileBytes(const std::string& utf8Path, const Bytes& bytes) {
  FILE* f = std::fopen(utf8Path.c_str(), "wb");
  if (f == nullptr) return false;
  // An empty vector writes nothing and counts as written.
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const int error = errno;
  const bool closed = std::fclose(f) == 0;
  if (!written) errno = error;
  return closed && written;
}

}  // namespace veltrin::mubtool
