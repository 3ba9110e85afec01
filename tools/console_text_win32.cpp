#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "core/win32/wide_text.h"
#include "tools/console_text.h"

namespace veltrin::mubtool {
namespace {

// A console shows UTF-16 right whatever its code page; files and pipes get
// the UTF-8 bytes unchanged.
bool writeToConsole(FILE* stream, const std::string& utf8) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) return false;
  const std::wstring wide = *toWide(utf8, kUtf8CodePage);
  if (wide.empty()) return false;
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
    args.push_back(*fromWide(wide[n], kUtf8CodePage));
  }
  LocalFree(wide);
  return args;
}

bool utf8ToGbk(const std::string& utf8, std::string& gbk) {
  const auto wide = toWide(utf8, kUtf8CodePage, Conversion::Strict);
  if (!wide) return false;
  const auto bytes = fromWide(*wide, kGbkCodePage, Conversion::Strict);
  if (!bytes) return false;
  gbk = *bytes;
  return true;
}

std::string gbkToUtf8(const std::string& gbk) {
  return *fromWide(*toWide(gbk, kGbkCodePage), kUtf8CodePage);
}

void writeOut(const std::string& utf8) { writeBinary(stdout, utf8); }
void writeErr(const std::string& utf8) { writeBinary(stderr, utf8); }

}  // namespace veltrin::mubtool
