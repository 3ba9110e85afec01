/*
 * Reads and writes cfg.ini one value at a time. Every read opens the file, parses all its bytes
 * with IniDocument and returns one key. Every write parses the current bytes, sets one key and
 * rewrites the whole file. The stored GBK path is widened before each open.
 */
#include "app/settings_file.h"

#include <windows.h>

#include "app/logic/ini_document.h"
#include "app/program_files.h"
#include "ui/gbk_text.h"

namespace veltrin::shell {

namespace {

std::optional<std::string> readWhole(const std::wstring& path) {
  // FILE_SHARE_WRITE lets the read go ahead while another program has the file open for writing.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

void writeWhole(const std::wstring& path, const std::string& bytes) {
  // CREATE_ALWAYS truncates an existing file, so the new bytes replace all old contents; a failed
  // open leaves the file as it was.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

}  // namespace

bool SettingsFile::exists() { return fileExists(path_); }

std::optional<std::string> SettingsFile::read(const std::string& section, const std::string& key) {
  const auto bytes = readWhole(ui::gbkToWide(path_));
  if (!bytes) return std::nullopt;
  return IniDocument(*bytes).get(section, key);
}

void SettingsFile::write(const std::string& section, const std::string& key, const std::string& value) {
  const std::wstring path = ui::gbkToWide(path_);
  // A missing or unopenable file counts as empty, so the write still produces a file, built from
  // nothing.
  IniDocument document(readWhole(path).value_or(""));
  document.set(section, key, value);
  writeWhole(path, document.bytes());
}

}  // namespace veltrin::shell
