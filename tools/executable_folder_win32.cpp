/*
 * Finds the executable's folder from its full module path.
 */
#include <windows.h>

#include <vector>

#include "tools/executable_folder.h"

namespace veltrin::mubtool {

std::optional<std::filesystem::path> executableFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::nullopt;
    // A length equal to the buffer size means the path was cut off, so the buffer doubles until it
    // is at least 32768 characters.
    if (length < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
    if (buffer.size() >= 32768) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace veltrin::mubtool
