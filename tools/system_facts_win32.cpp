/*
 * Windows versions of the system facts that mubtool's machine commands use. Wide system texts are
 * converted to UTF-8, and port names are compared in their COM form.
 */
#include <windows.h>

#include <ctime>

#include "core/win32/wide_text.h"
#include "tools/system_facts.h"

namespace veltrin::mubtool {

std::string hostName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  // On success `size` is the count of characters written, without the terminator, so only the name
  // itself is converted.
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
  // Fails for a handle that is not a console, such as a redirected stream, which therefore counts
  // as no terminal.
  if (err == INVALID_HANDLE_VALUE || !GetConsoleMode(err, &mode)) return false;
  // Cursor movements need the console's escape sequence processing.
  return SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != FALSE;
}

std::string systemErrorReason(unsigned long error) {
  wchar_t* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument receives a pointer to a
  // system-allocated text, hence the cast of &text; it must be released with LocalFree.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0,
                                      nullptr);
  // Fallback for codes the system has no text for, e.g. "Error 1234".
  std::string reason = "Error " + std::to_string(error);
  if (length > 0 && text != nullptr) {
    std::wstring message(text, length);
    // System messages end in a period and CR LF; they are trimmed so the reason fits inside a
    // longer sentence.
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L'.'))
      message.pop_back();
    if (const auto utf8 = fromWide(message, kUtf8CodePage)) reason = *utf8;
  }
  if (text != nullptr) LocalFree(text);
  return reason;
}

std::string canonicalPortName(const std::string& port) {
  // The prefix is the four characters \\.\, so "\\.\com7" and "COM7" both become "COM7". Only
  // ASCII letters are raised to capitals.
  std::string name = port.rfind("\\\\.\\", 0) == 0 ? port.substr(4) : port;
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

OpenFailure classifyOpenFailure(unsigned long systemError) {
  switch (systemError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
      return OpenFailure::NoSuchDevice;
    case ERROR_INVALID_FUNCTION:  // SetCommState on something that is no port
    case ERROR_INVALID_HANDLE:
    case ERROR_NOT_SUPPORTED:
      return OpenFailure::NotATerminal;
    default:
      return OpenFailure::Curable;  // access denied is a port in use on Windows
  }
}

}  // namespace veltrin::mubtool
