#include "app/logic/settings.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/logic/ini_document.h"

namespace veltrin {
namespace {

const std::vector<std::string> kBaudEntries = {"4800",  "9600",  "19200",  "38400",
                                               "51200", "57600", "102400", "115200"};
const std::string kProgramDir = "C:\\tools\\upgrade";
const std::string kFreshFile = "[Port]\r\nBaudRate=38400\r\n[History]\r\nFilePath=\r\n[ImportHistory]\r\nCount=0\r\n";

// cfg.ini in memory; counts writes so that "nothing written" is visible.
class MemoryProfile : public Profile {
 public:
  MemoryProfile() = default;
  explicit MemoryProfile(const std::string& bytes) : present_(true), doc_(bytes) {}
  bool exists() override { return present_; }
  std::optional<std::string> read(const std::string& section, const std::string& key) override {
    return present_ ? doc_.get(section, key) : std::nullopt;
  }
  void write(const std::string& section, const std::string& key, const std::string& value) override {
    ++writes;
    if (readOnly) return;
    present_ = true;
    doc_.set(section, key, value);
  }
  std::string bytes() const { return present_ ? doc_.bytes() : std::string(); }

  int writes = 0;
  bool readOnly = false;

 private:
  bool present_ = false;
  IniDocument doc_;
};

TEST(LoadSettings, FirstStartWritesTheDefaultsAndSelects38400) {
  MemoryProfile profile;
  const LoadedSettings loaded = loadSettings(profile, kBaudEntries, kProgramDir);
  EXPECT_EQ(profile.bytes(), kFreshFile);
  EXPECT_EQ(loaded.baudIndex, 3);
  EXPECT_EQ(loaded.count, "0");
  EXPECT_EQ(loaded.initialDirectory, kProgramDir);
}

// Any missing or empty BaudRate or Count resets all three, FilePath included.
TEST(LoadSettings, IncompleteFileResetsAllThree) {
  const char* files[] = {
      "[Port]\r\nBaudRate=9600\r\n[History]\r\nFilePath=D:\\pkg\\a.mub\r\n",
      "[Port]\r\nBaudRate=9600\r\n[History]\r\nFilePath=D:\\pkg\\a.mub\r\n[ImportHistory]\r\nCount=\r\n",
      "[Port]\r\nBaudRate=\r\n[History]\r\nFilePath=D:\\pkg\\a.mub\r\n[ImportHistory]\r\nCount=5\r\n",
      "[History]\r\nFilePath=D:\\pkg\\a.mub\r\n[ImportHistory]\r\nCount=5\r\n",
  };
  for (const char* file : files) {
    MemoryProfile profile(file);
    const LoadedSettings loaded = loadSettings(profile, kBaudEntries, kProgramDir);
    EXPECT_EQ(profile.read("Port", "BaudRate"), "38400") << file;
    EXPECT_EQ(profile.read("History", "FilePath"), "") << file;
    EXPECT_EQ(profile.read("ImportHistory", "Count"), "0") << file;
    EXPECT_EQ(loaded.baudIndex, 3) << file;
    EXPECT_EQ(loaded.initialDirectory, kProgramDir) << file;
  }
}

TEST(LoadSettings, CompleteFileIsOnlyRead) {
  MemoryProfile profile("[Port]\r\nBaudRate=5\r\n[History]\r\nFilePath=D:\\pkg\\a.mub\r\n[ImportHistory]\r\nCount=abc\r\n");
  const LoadedSettings loaded = loadSettings(profile, kBaudEntries, kProgramDir);
  EXPECT_EQ(profile.writes, 0);
  EXPECT_EQ(loaded.baudIndex, 4);  // "51200"
  EXPECT_EQ(loaded.count, "abc");  // shown as it stands
  EXPECT_EQ(loaded.initialDirectory, "D:\\pkg");
}

TEST(LoadSettings, CountIsNotLimitedOrConverted) {
  MemoryProfile profile("[Port]\r\nBaudRate=9600\r\n[ImportHistory]\r\nCount=123456789012345\r\n");
  EXPECT_EQ(loadSettings(profile, kBaudEntries, kProgramDir).count, "123456789012345");
}

TEST(LoadSettings, InitialDirectoryFollowsTheStoredPath) {
  struct Case {
    const char* filePathLine;
    std::string folder;
  } cases[] = {
      {"FilePath=D:\\pkg\\a.mub\r\n", "D:\\pkg"},
      {"FilePath=a.mub\r\n", ""},  // no backslash: the dialog chooses
      {"FilePath=\r\n", kProgramDir},
      {"", kProgramDir},  // key absent
  };
  for (const Case& c : cases) {
    MemoryProfile profile(std::string("[Port]\r\nBaudRate=9600\r\n[History]\r\n") + c.filePathLine +
                          "[ImportHistory]\r\nCount=1\r\n");
    EXPECT_EQ(loadSettings(profile, kBaudEntries, kProgramDir).initialDirectory, c.folder) << c.filePathLine;
  }
}

TEST(LoadSettings, UnwritableFileYieldsTheReadDefaults) {
  MemoryProfile profile;
  profile.readOnly = true;
  const LoadedSettings loaded = loadSettings(profile, kBaudEntries, kProgramDir);
  EXPECT_EQ(loaded.baudIndex, 7);  // "115200"
  EXPECT_EQ(loaded.count, "0");
  EXPECT_EQ(loaded.initialDirectory, kProgramDir);
}

TEST(BaudSelection, FirstEntryBeginningWithTheValue) {
  const struct {
    const char* value;
    int index;
  } cases[] = {{"38400", 3}, {"1", 2}, {"5", 4}, {"115200", 7}, {"10", 6}, {"300", -1}, {"384000", -1}};
  for (const auto& c : cases) EXPECT_EQ(firstEntryStartingWith(kBaudEntries, c.value), c.index) << c.value;
  EXPECT_EQ(firstEntryStartingWith({"Auto", "auto2"}, "AUTO"), 0);
}

TEST(StoreSettings, UnchangedWindowWritesNothing) {
  MemoryProfile profile(kFreshFile);
  storeSettings(profile, {"38400", "", "0"});
  EXPECT_EQ(profile.writes, 0);
  EXPECT_EQ(profile.bytes(), kFreshFile);
}

TEST(StoreSettings, WritesOnlyWhatChanged) {
  MemoryProfile profile("[Port]\r\nBaudRate=5\r\n[History]\r\nFilePath=D:\\a.mub\r\n[ImportHistory]\r\nCount=25\r\n");
  storeSettings(profile, {"51200", "D:\\a.mub", "0"});
  EXPECT_EQ(profile.writes, 2);
  EXPECT_EQ(profile.bytes(), "[Port]\r\nBaudRate=51200\r\n[History]\r\nFilePath=D:\\a.mub\r\n[ImportHistory]\r\nCount=0\r\n");
}

TEST(StoreSettings, EmptyPathFieldKeepsTheStoredPathAndNoSelectionStoresEmpty) {
  MemoryProfile profile("[Port]\r\nBaudRate=300\r\n[History]\r\nFilePath=D:\\a.mub\r\n[ImportHistory]\r\nCount=1\r\n");
  storeSettings(profile, {"", "", "1"});
  EXPECT_EQ(profile.read("History", "FilePath"), "D:\\a.mub");
  EXPECT_EQ(profile.read("Port", "BaudRate"), "");
  // ...so the next start resets all three.
  loadSettings(profile, kBaudEntries, kProgramDir);
  EXPECT_EQ(profile.bytes(), kFreshFile);
}

TEST(StoreSettings, NewPackagePathIsStored) {
  MemoryProfile profile(kFreshFile);
  storeSettings(profile, {"38400", "E:\\新\\b.mub", "0"});
  EXPECT_EQ(profile.writes, 1);
  EXPECT_EQ(profile.read("History", "FilePath"), "E:\\新\\b.mub");
}

}  // namespace
}  // namespace veltrin
