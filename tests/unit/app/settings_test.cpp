#include "app/settings.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/ini_document.h"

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
  explicit MemoryProfile(const std::string& bytes) : state_(ProfileState::kReadable), doc_(bytes) {}
  ProfileState state() override { return state_; }
  std::optional<std::string> read(const std::string& section, const std::string& key) override {
    return state_ == ProfileState::kReadable ? doc_.get(section, key) : std::nullopt;
  }
  void write(const std::string& section, const std::string& key, const std::string& value) override {
    ++writes;
    if (readOnly || state_ == ProfileState::kUnreadable) return;
    state_ = ProfileState::kReadable;
    doc_.set(section, key, value);
  }
  std::string bytes() const { return state_ == ProfileState::kReadable ? doc_.bytes() : std::string(); }
  // A file that is there but locked, and later readable again.
  void lock() { state_ = ProfileState::kUnreadable; }
  void unlock() { state_ = ProfileState::kReadable; }

  int writes = 0;
  bool readOnly = false;

 private:
  ProfileState state_ = ProfileState::kAbsent;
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

// An empty or missing BaudRate or Count is put back on its own: the stored
// package path and the other value survive.
TEST(LoadSettings, EmptyOrMissingValueIsPutBackAlone) {
  const struct {
    const char* file;
    const char* expected;
    int baudIndex;
    const char* count;
  } cases[] = {
      {"[Port]\r\nBaudRate=9600\r\n[History]\r\nFilePath=D:\\pkg\\a.mub\r\n",
       "[Port]\r\nBaudRate=9600\r\n[History]\r\nFilePath=D:\\pkg\\a.mub\r\n[ImportHistory]\r\nCount=0\r\n", 1, "0"},
      {"[Port]\r\nBaudRate=9600\r\n[History]\r\nFilePath=D:\\pkg\\a.mub\r\n[ImportHistory]\r\nCount=\r\n",
       "[Port]\r\nBaudRate=9600\r\n[History]\r\nFilePath=D:\\pkg\\a.mub\r\n[ImportHistory]\r\nCount=0\r\n", 1, "0"},
      {"[Port]\r\nBaudRate=\r\n[History]\r\nFilePath=D:\\pkg\\a.mub\r\n[ImportHistory]\r\nCount=5\r\n",
       "[Port]\r\nBaudRate=38400\r\n[History]\r\nFilePath=D:\\pkg\\a.mub\r\n[ImportHistory]\r\nCount=5\r\n", 3, "5"},
      {"[History]\r\nFilePath=D:\\pkg\\a.mub\r\n[ImportHistory]\r\nCount=5\r\n",
       "[History]\r\nFilePath=D:\\pkg\\a.mub\r\n[ImportHistory]\r\nCount=5\r\n[Port]\r\nBaudRate=38400\r\n", 3, "5"},
  };
  for (const auto& c : cases) {
    MemoryProfile profile(c.file);
    const LoadedSettings loaded = loadSettings(profile, kBaudEntries, kProgramDir);
    EXPECT_EQ(profile.bytes(), c.expected) << c.file;
    EXPECT_EQ(loaded.baudIndex, c.baudIndex) << c.file;
    EXPECT_EQ(loaded.count, c.count) << c.file;
    EXPECT_EQ(loaded.initialDirectory, "D:\\pkg") << c.file;
  }
}

// A rate that begins no entry selects the entry of a fresh file; the count
// and the package path stay, and the exit stores a rate the next start knows.
TEST(LoadSettings, UnknownRateSelectsTheFreshEntryAndKeepsTheRest) {
  MemoryProfile profile("[Port]\r\nBaudRate=300\r\n[History]\r\nFilePath=D:\\pkg\\a.mub\r\n[ImportHistory]\r\nCount=57\r\n");
  const LoadedSettings loaded = loadSettings(profile, kBaudEntries, kProgramDir);
  EXPECT_EQ(profile.writes, 0);
  EXPECT_EQ(loaded.baudIndex, 3);
  EXPECT_EQ(loaded.count, "57");
  storeSettings(profile, {kBaudEntries[static_cast<size_t>(loaded.baudIndex)], "", loaded.count});
  const LoadedSettings next = loadSettings(profile, kBaudEntries, kProgramDir);
  EXPECT_EQ(next.count, "57");
  EXPECT_EQ(next.initialDirectory, "D:\\pkg");
  EXPECT_EQ(profile.read("Port", "BaudRate"), "38400");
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

TEST(StoreSettings, EmptyFieldsNeverClearStoredValues) {
  const std::string file = "[Port]\r\nBaudRate=9600\r\n[History]\r\nFilePath=D:\\a.mub\r\n[ImportHistory]\r\nCount=1\r\n";
  MemoryProfile profile(file);
  storeSettings(profile, {"", "", ""});
  EXPECT_EQ(profile.writes, 0);
  EXPECT_EQ(profile.bytes(), file);
}

// A path that GBK cannot hold is shown but not stored: the stored path stays
// the last one that fits, rather than a text that names no folder.
TEST(StoreSettings, PathOutsideGbkIsNotStored) {
  MemoryProfile profile("[Port]\r\nBaudRate=9600\r\n[History]\r\nFilePath=D:\\a.mub\r\n[ImportHistory]\r\nCount=1\r\n");
  storeSettings(profile, {"9600", "\x01" "C:\\users_S\xC3\xB8ren\\a.mub", "1"});
  EXPECT_EQ(profile.writes, 0);
  EXPECT_EQ(profile.read("History", "FilePath"), "D:\\a.mub");
}

TEST(StoreSettings, NewPackagePathIsStored) {
  MemoryProfile profile(kFreshFile);
  storeSettings(profile, {"38400", "E:\\新\\b.mub", "0"});
  EXPECT_EQ(profile.writes, 1);
  EXPECT_EQ(profile.read("History", "FilePath"), "E:\\新\\b.mub");
}

// A file that is there but cannot be read at start-up shows defaults; were
// they stored later, when the file can be read again, the real count and
// path would be overwritten. So nothing is stored for that run.
TEST(RememberedSettings, FileUnreadableAtStartIsNeverOverwritten) {
  const std::string file = "[Port]\r\nBaudRate=9600\r\n[History]\r\nFilePath=D:\\a.mub\r\n[ImportHistory]\r\nCount=25\r\n";
  MemoryProfile profile(file);
  profile.lock();
  RememberedSettings settings(profile);
  const LoadedSettings loaded = settings.load(kBaudEntries, kProgramDir);
  EXPECT_FALSE(loaded.storable);
  EXPECT_EQ(loaded.count, "0");
  profile.unlock();
  settings.storeCount("1");
  settings.store({"115200", "E:\\b.mub", "1"});
  EXPECT_EQ(profile.writes, 0);
  EXPECT_EQ(profile.bytes(), file);
}

// The count raised by a run reaches the file at once; a later exit with the
// same count writes nothing more.
TEST(RememberedSettings, RaisedCountIsStoredAtOnce) {
  MemoryProfile profile(kFreshFile);
  RememberedSettings settings(profile);
  EXPECT_TRUE(settings.load(kBaudEntries, kProgramDir).storable);
  settings.storeCount("26");
  EXPECT_EQ(profile.read("ImportHistory", "Count"), "26");
  EXPECT_EQ(profile.writes, 1);
  settings.store({"38400", "", "26"});
  EXPECT_EQ(profile.writes, 1);
}

TEST(FolderOf, CutsAtTheLastBackslashThatIsACharacter) {
  const struct {
    std::string path;
    std::string folder;
  } cases[] = {
      {"D:\\pkg\\a.mub", "D:\\pkg"},
      {"a.mub", ""},
      // 0x5C is the second byte of this GBK character, not a separator.
      {"D:\\pkg\\\x81\x5C.mub", "D:\\pkg"},
      {"D:\\\x81\x5C\\a.mub", "D:\\\x81\x5C"},
      // A path outside GBK is UTF-8 after its marker.
      {"\x01" "C:\\\xED\x95\x9C\\a.mub", "\x01" "C:\\\xED\x95\x9C"},
  };
  for (const auto& c : cases) EXPECT_EQ(folderOf(c.path), c.folder) << c.path;
}

}  // namespace
}  // namespace veltrin
