#include "bridge/win32/settings_file.h"

#include <windows.h>

#include <cstdio>
#include <mutex>
#include <new>

namespace veltrin::bridge {

namespace {

// Wide all the way, so a folder name outside the ANSI code page still works.
// A file over the bound (also one that grows past it while it is read) reads
// as empty, and so does one that runs out of memory.
std::string readWholeFile(const std::wstring& path) {
  std::string content;
  std::FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) return content;
  try {
    char chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
      content.append(chunk, n);
      if (content.size() > kMaxSettingsFileBytes) {
        std::string().swap(content);
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    std::string().swap(content);
  }
  std::fclose(file);
  return content;
}

// What identifies one version of the settings file: a connect loop without a
// device asks for the settings many times a second, and they are parsed again
// only when the file changed.
struct FileStamp {
  bool exists = false;
  FILETIME lastWrite{};
  ULONGLONG size = 0;

  bool operator==(const FileStamp& other) const {
    return exists == other.exists && lastWrite.dwLowDateTime == other.lastWrite.dwLowDateTime &&
           lastWrite.dwHighDateTime == other.lastWrite.dwHighDateTime && size == other.size;
  }
};

FileStamp stampOf(const std::wstring& path) {
  FileStamp stamp;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return stamp;
  stamp.exists = true;
  stamp.lastWrite = data.ftLastWriteTime;
  stamp.size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return stamp;
}

struct CachedSettings {
  std::mutex mutex;
  bool valid = false;
  std::wstring path;
  FileStamp stamp;
  BridgeSettings settings;
};

CachedSettings cache;

// The file's settings, parsed again only when its path, time or size changed.
BridgeSettings fileSettings(const std::wstring& path) {
  const FileStamp stamp = stampOf(path);
  const std::lock_guard<std::mutex> lock(cache.mutex);
  if (!cache.valid || cache.path != path || !(cache.stamp == stamp)) {
    // Over the bound nothing is read at all.
    cache.settings = stamp.size > kMaxSettingsFileBytes ? BridgeSettings{} : parseBridgeSettings(readWholeFile(path));
    cache.path = path;
    cache.stamp = stamp;
    cache.valid = true;
  }
  return cache.settings;
}

std::wstring widen(const char* ascii) {
  std::wstring text;
  while (*ascii != '\0') text.push_back(static_cast<wchar_t>(*ascii++));
  return text;
}

}  // namespace

std::wstring libraryFolder() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&libraryFolder), &self)) {
    return {};
  }
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

BridgeSettings loadBridgeSettings() {
  BridgeSettings settings = fileSettings(libraryFolder() + widen(kSettingsFileName));
  // The process environment itself, not the C runtime's copy of it.
  char value[256] = {};
  const DWORD length = GetEnvironmentVariableA(kPortEnvironmentVariable, value, sizeof(value));
  settings.port = effectivePort(settings, length > 0 && length < sizeof(value) ? value : nullptr);
  return settings;
}

}  // namespace veltrin::bridge
