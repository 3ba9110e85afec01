/*
 * Loads BridgeMini.ini from the folder of this library's own module and lays the port environment
 * variable over it. libraryFolder finds the module from the address of one of its own functions
 * and grows the path buffer until the name fits. A file that cannot be opened reads as empty text,
 * which parses to the defaults.
 */
#include "bridge/settings_file.h"

#include <windows.h>

#include <cstdio>

namespace veltrin::bridge {

namespace {

// Wide all the way, so a folder name outside the ANSI code page still works.
std::string readWholeFile(const std::wstring& path) {
  std::string content;
  std::FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) return content;
  char chunk[4096];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0) content.append(chunk, n);
  std::fclose(file);
  return content;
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
    // A length equal to the buffer size means the name was cut short, so the buffer doubles and
    // the call is retried.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  // Keeps the trailing separator, so the file name can be appended directly; a path with no
  // separator gives an empty folder.
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

BridgeSettings loadBridgeSettings() {
  BridgeSettings settings = parseBridgeSettings(readWholeFile(libraryFolder() + widen(kSettingsFileName)));
  // The process environment itself, not the C runtime's copy of it.
  char value[256] = {};
  const DWORD length = GetEnvironmentVariableA(kPortEnvironmentVariable, value, sizeof(value));
  // An unset variable (length 0) and a value too long for the 256-byte buffer (length at least the
  // buffer size) are both passed as null, so the file's port stands.
  settings.port = effectivePort(settings, length > 0 && length < sizeof(value) ? value : nullptr);
  return settings;
}

}  // namespace veltrin::bridge
