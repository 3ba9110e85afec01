// Our cfg.ini reader against the platform's own: every file of the table is
// written to disk and read by GetPrivateProfileStringA and by IniDocument.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "app/ini_document.h"
#include "tests/unit/app/ini_reading_cases.h"

namespace veltrin {
namespace {

// A default that no case stores, so an absent key shows as such.
constexpr const char* kAbsent = "<absent>";

std::string temporaryFolder() {
  char folder[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  return folder;
}

std::optional<std::string> platformRead(const std::string& path, const char* section, const char* key) {
  std::vector<char> buffer(4096, '\0');
  const DWORD got = GetPrivateProfileStringA(section, key, kAbsent, buffer.data(), static_cast<DWORD>(buffer.size()),
                                             path.c_str());
  const std::string value(buffer.data(), got);
  if (value == kAbsent) return std::nullopt;
  return value;
}

TEST(IniPlatformReader, BothReadersAgreeWithTheTable) {
  const auto cases = iniReadingCases();
  for (size_t i = 0; i < cases.size(); ++i) {
    const IniReadingCase& c = cases[i];
    // A file name of its own for each case: the platform caches what it read.
    const std::string path = temporaryFolder() + "veltrin-ini-case-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(i) + ".ini";
    {
      std::ofstream out(path, std::ios::binary);
      out << c.file;
    }
    EXPECT_EQ(platformRead(path, c.section, c.key), c.value) << "platform: " << c.rule;
    EXPECT_EQ(IniDocument(c.file).get(c.section, c.key), c.value) << "ours: " << c.rule;
    DeleteFileA(path.c_str());
  }
}

}  // namespace
}  // namespace veltrin
