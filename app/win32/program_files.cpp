/*
 * Finds the executable's folder and tests for plain files through wide Windows calls.
 */
#include "app/win32/program_files.h"

#include <windows.h>

#include <vector>

namespace veltrin::app {

std::wstring programDirectory() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A result equal to the buffer size means the path was cut short, so the buffer doubles (260,
    // 520, ...) and the call repeats; a failed call gives 0 and so an empty string.
    if (got < path.size()) {
      std::wstring full(path.data(), got);
      const size_t slash = full.find_last_of(L"\\/");
      return slash == std::wstring::npos ? std::wstring() : full.substr(0, slash);
    }
    path.resize(path.size() * 2);
  }
}

bool fileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace veltrin::app
