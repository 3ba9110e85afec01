/*
 * Finds the executable's folder on Linux by reading the /proc/self/exe link, with no folder when
 * the link cannot be read.
 */
#include <system_error>

#include "tools/executable_folder.h"

namespace veltrin::mubtool {

std::optional<std::filesystem::path> executableFolder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || self.empty()) return std::nullopt;
  return self.parent_path();
}

}  // namespace veltrin::mubtool
