#include <windows.h>

#include <ctime>

#include "core/win32/wide_text.h"
#include "tools/system_facts.h"

namespace veltrin::mubtool {

namespace {

std::wstring wide(const std::string& utf8) { return *toWide(utf8, kUtf8CodePage); }

}  // namespace

std::string hostName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &size)) return {};
  return *fromWide(std::wstring_view(name, size), kUtf8CodePage);
}

std::string utcTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_s(&utc, &now);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Windows has no per-thread slack; its short sleeps are what they are.
void useShortSleeps() {}

bool errorStreamIsTerminal() {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (err == INVALID_HANDLE_VALUE || !GetConsoleMode(err, &mode)) return false;
  // Cursor movements need the console's escape sequence processing.
  return SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != FALSE;
}

bool appendToFile(const std::string& utf8Path, const std::string& text) {
  HANDLE file = CreateFileW(wide(utf8Path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == text.size();
}

}  // namespace veltrin::mubtool
