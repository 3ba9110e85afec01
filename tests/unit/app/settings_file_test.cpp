// cfg.ini's storage on Windows: the size is asked before a byte is read.
#include "app/win32/settings_file.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace veltrin::app {
namespace {

// GetTempPathW gives a folder that ends in a backslash, so the name is appended directly.
std::wstring testFile(const wchar_t* name) {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + name;
}

// "wb" truncates, so rewriting the same path in a loop replaces its earlier contents. ASSERT_NE
// ends only this helper, not the calling test.
void writeFile(const std::wstring& path, const std::string& bytes) {
  std::FILE* file = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// Sizes straddle the 4096-byte limit: 4096 comes back whole, 4097 comes back tooLarge with no
// bytes, and the file still counts as readable.
TEST(SettingsFile, ReadsUpToTheLimitOnly) {
  const std::wstring path = testFile(L"veltrin-settings-file-test.ini");
  const struct {
    size_t size;
    bool tooLarge;
  } cases[] = {{0, false}, {100, false}, {4096, false}, {4097, true}, {size_t{3} << 20, true}};
  for (const auto& c : cases) {
    writeFile(path, std::string(c.size, '\n'));
    SettingsFile file(path);
    const SettingsStorage::Contents contents = file.read(4096);
    EXPECT_EQ(contents.state, ProfileState::kReadable) << c.size;
    EXPECT_EQ(contents.tooLarge, c.tooLarge) << c.size;
    EXPECT_EQ(contents.bytes.size(), c.tooLarge ? 0 : c.size) << c.size;
  }
  DeleteFileW(path.c_str());
}

// A folder in the file's place is told apart from a missing file: kUnreadable, not kAbsent.
TEST(SettingsFile, AbsentFileAndFolderAreTold) {
  const std::wstring absent = testFile(L"veltrin-settings-file-absent.ini");
  DeleteFileW(absent.c_str());
  EXPECT_EQ(SettingsFile(absent).read(4096).state, ProfileState::kAbsent);
  const std::wstring folder = testFile(L"veltrin-settings-file-folder");
  CreateDirectoryW(folder.c_str(), nullptr);
  EXPECT_EQ(SettingsFile(folder).read(4096).state, ProfileState::kUnreadable);
  RemoveDirectoryW(folder.c_str());
}

// The whole round: a byte order mark kept, an oversized file never replaced.
TEST(SettingsFile, ProfileKeepsTheMarkAndLeavesAnOversizedFile) {
  const std::wstring path = testFile(L"veltrin-settings-file-profile.ini");
  writeFile(path, "\xEF\xBB\xBF[Port]\r\nBaudRate=9600\r\n");
  SettingsFileProfile profile(path);
  EXPECT_EQ(profile.read("Port", "BaudRate"), "9600");
  profile.write("Port", "BaudRate", "4800");
  SettingsFile file(path);
  EXPECT_EQ(file.read(4096).bytes, "\xEF\xBB\xBF[Port]\r\nBaudRate=4800\r\n");

  // Settings followed by kMaxSettingsFileBytes line breaks, so the file exceeds the bound by the
  // length of its two setting lines.
  const std::string oversized = "[Port]\r\nBaudRate=9600\r\n" + std::string(kMaxSettingsFileBytes, '\n');
  writeFile(path, oversized);
  // The profile was opened before this rewrite, and its state must follow the file now on disk.
  EXPECT_EQ(profile.state(), ProfileState::kUnreadable);
  profile.write("Port", "BaudRate", "4800");
  // Read with a limit equal to the file's size, so the whole file comes back to show the write
  // left it byte for byte.
  EXPECT_EQ(file.read(oversized.size()).bytes, oversized);
  DeleteFileW(path.c_str());
}

}  // namespace
}  // namespace veltrin::app
