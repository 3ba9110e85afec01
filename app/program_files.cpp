/*
 * Finds the running executable's directory and tests for plain files, converting paths between GBK
 * and wide text for the wide Windows calls.
 */
#include "app/program_files.h"

#include <windows.h>

#include <vector>

#include "ui/gbk_text.h"

namespace veltrin::shell {

std::string programDirectory() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A result equal to the buffer size means the path was cut short, so the buffer doubles and
    // the call repeats.
    if (got < path.size()) {
      std::wstring full(path.data(), got);
      const size_t slash = full.find_last_of(L"\\/");
      // The directory ends before the last backslash or slash; a path with neither gives an empty
      // directory.
      return ui::wideToGbk(slash == std::wstring::npos ? std::wstring() : full.substr(0, slash));
    }
    path.resize(path.size() * 2);
  }
}

bool fileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(ui::gbkToWide(path).c_str());
  // A missing path and a folder both give false.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace veltrin::shell
