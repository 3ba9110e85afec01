/*
 * Reads and writes whole files on Windows by converting the UTF-8 path to UTF-16 for _wfopen.
 */
#include <windows.h>

#include <cstdio>

#include "tools/file_bytes.h"

namespace veltrin {
namespace {

std::wstring widePath(const std::string& utf8Path) {
  // An empty or unconvertible path becomes an empty wide string.
  if (utf8Path.empty()) return {};
  // The first call only measures the UTF-16 length in characters; the second fills a buffer of
  // that size.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8Path.data(), static_cast<int>(utf8Path.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8Path.data(), static_cast<int>(utf8Path.size()), wide.data(), n);
  return wide;
}

}  // namespace

bool readFileBytes(const std::string& utf8Path, Bytes& out) {
  FILE* f = _wfopen(widePath(utf8Path).c_str(), L"rb");
  if (f == nullptr) return false;
  out.clear();
  uint8_t buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) out.insert(out.end(), buffer, buffer + n);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

bool writeFileBytes(const std::string& utf8Path, const Bytes& bytes) {
  FILE* f = _wfopen(widePath(utf8Path).c_str(), L"wb");
  if (f == nullptr) return false;
  const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The write counts only if the close also succeeds, since fclose flushes buffered data.
  return std::fclose(f) == 0 && written;
}

}  // namespace veltrin
