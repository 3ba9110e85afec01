#include "app/win32/settings_file.h"

#include <windows.h>

#include "app/ini_document.h"

namespace veltrin::app {

namespace {

constexpr const wchar_t* kTemporarySuffix = L".new";

struct FileText {
  ProfileState state = ProfileState::kAbsent;
  std::string bytes;
};

FileText readWhole(const std::wstring& path) {
  FileText text;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const bool absent = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    text.state = absent ? ProfileState::kAbsent : ProfileState::kUnreadable;
    return text;
  }
  text.state = ProfileState::kReadable;
  char buffer[4096];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof(buffer), &got, nullptr)) {
      text.state = ProfileState::kUnreadable;
      break;
    }
    if (got == 0) break;
    text.bytes.append(buffer, got);
  }
  CloseHandle(file);
  return text;
}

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

ProfileState SettingsFile::state() {
  const DWORD attributes = GetFileAttributesW(path_.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return ProfileState::kUnreadable;
  }
  return readWhole(path_).state;
}

std::optional<std::string> SettingsFile::read(const std::string& section, const std::string& key) {
  const FileText text = readWhole(path_);
  if (text.state != ProfileState::kReadable) return std::nullopt;
  return IniDocument(text.bytes).get(section, key);
}

void SettingsFile::write(const std::string& section, const std::string& key, const std::string& value) {
  const FileText text = readWhole(path_);
  if (text.state == ProfileState::kUnreadable) return;
  IniDocument document(text.bytes);
  document.set(section, key, value);
  replaceWhole(path_, document.bytes());
}

}  // namespace veltrin::app
