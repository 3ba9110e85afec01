#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "tools/console_text.h"

namespace veltrin {
namespace {

constexpr UINT kGbkCodePage = 936;

std::wstring toWide(UINT codePage, DWORD flags, const std::string& text, bool& ok) {
  ok = true;
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) {
    ok = false;
    return {};
  }
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string fromWide(UINT codePage, const std::wstring& wide, bool& ok) {
  ok = true;
  if (wide.empty()) return {};
  // Code page 936 reports characters it has no form for; UTF-8 takes the flag
  // only as zero.
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultPtr = codePage == CP_UTF8 ? nullptr : &usedDefault;
  const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int n = WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, usedDefaultPtr);
  if (n <= 0 || usedDefault) {
    ok = false;
    return {};
  }
  std::string text(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr, nullptr);
  return text;
}

// A console shows UTF-16 right whatever its code page; files and pipes get
// the UTF-8 bytes unchanged.
bool writeToConsole(FILE* stream, const std::string& utf8) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return false;
  bool ok = false;
  const std::wstring wide = toWide(CP_UTF8, 0, utf8, ok);
  if (!ok) return false;
  std::fflush(stream);
  DWORD written = 0;
  return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != FALSE;
}

void writeBinary(FILE* stream, const std::string& utf8) {
  if (utf8.empty()) return;
  if (writeToConsole(stream, utf8)) return;
  // Binary mode: no CR is put before each LF.
  _setmode(_fileno(stream), _O_BINARY);
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fflush(stream);
}

}  // namespace

std::vector<std::string> commandLineUtf8(int, char**) {
  // The narrow argv is in the ANSI code page; the wide command line is exact.
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int n = 1; n < count; ++n) {
    bool ok = false;
    args.push_back(fromWide(CP_UTF8, wide[n], ok));
  }
  LocalFree(wide);
  return args;
}

bool utf8ToGbk(const std::string& utf8, std::string& gbk) {
  bool ok = false;
  const std::wstring wide = toWide(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, ok);
  if (!ok) return false;
  gbk = fromWide(kGbkCodePage, wide, ok);
  return ok;
}

std::string gbkToUtf8(const std::string& gbk) {
  bool ok = false;
  const std::wstring wide = toWide(kGbkCodePage, 0, gbk, ok);
  return fromWide(CP_UTF8, wide, ok);
}

void writeOut(const std::string& utf8) { writeBinary(stdout, utf8); }
void writeErr(const std::string& utf8) { writeBinary(stderr, utf8); }

}  // namespace veltrin
