#include "app/win32/settings_file.h"

#include <windows.h>


namespace veltrin::app {

namespace {

constexpr const wchar_t* kTemporarySuffix = L".new";

bool writeAll(HANDLE file, const std::string& bytes) {
  DWORD written = 0;
  return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size() && FlushFileBuffers(file);
}

// The whole text goes to a file beside `path` first; only a complete copy
// replaces the original, so a crash or a full disk leaves the old cfg.ini.
void replaceWhole(const std::wstring& path, const std::string& bytes) {
  const std::wstring temporary = path + kTemporarySuffix;
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const bool complete = writeAll(file, bytes);
  CloseHandle(file);
  if (!complete || !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temporary.c_str());
  }
}

}  // namespace

SettingsStorage::Contents SettingsFile::read(size_t limit) {
  Contents contents;
  const DWORD attributes = GetFileAttributesW(path_.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    contents.state = ProfileState::kUnreadable;
    return contents;
  }
  HANDLE file = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const bool absent = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    contents.state = absent ? ProfileState::kAbsent : ProfileState::kUnreadable;
    return contents;
  }
  contents.state = ProfileState::kReadable;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) {
    contents.state = ProfileState::kUnreadable;
  } else if (static_cast<unsigned long long>(size.QuadPart) > limit) {
    contents.tooLarge = true;  // not a byte of it is read
  } else {
    // A file that grows while it is read stops at one byte past the limit.
    char buffer[4096];
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(file, buffer, sizeof(buffer), &got, nullptr)) {
        contents.state = ProfileState::kUnreadable;
        break;
      }
      if (got == 0) break;
      contents.bytes.append(buffer, got);
      if (contents.bytes.size() > limit) {
        contents.tooLarge = true;
        contents.bytes.clear();
        break;
      }
    }
  }
  CloseHandle(file);
  return contents;
}

void SettingsFile::replace(const std::string& bytes) { replaceWhole(path_, bytes); }

}  // namespace veltrin::app
