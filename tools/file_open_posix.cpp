/*
 * Opens files and reads their size on POSIX: the UTF-8 path goes straight to fopen, and fstat
 * gives the size.
 */
#include <sys/stat.h>

#include "tools/file_open.h"

namespace veltrin::mubtool {

std::FILE* openFile(const std::string& utf8Path, const char* mode) { return std::fopen(utf8Path.c_str(), mode); }

bool openFileSize(std::FILE* file, uint64_t& size) {
  struct stat status;
  if (fstat(fileno(file), &status) != 0) return false;
  size = static_cast<uint64_t>(status.st_size);
  return true;
}

}  // namespace veltrin::mubtool
