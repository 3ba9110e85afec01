// cfg.ini's bound and byte order mark through the settings decisions of
// start-up and exit, on crafted files held in memory.
#include "app/settings_profile.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace veltrin {
namespace {

const std::vector<std::string> kBaudEntries = {"4800",  "9600",  "19200",  "38400",
                                               "51200", "57600", "102400", "115200"};
const std::string kProgramDir = "C:\\tools\\upgrade";
const std::string kBom = "\xEF\xBB\xBF";

// The file in memory. `statedSize` stands for what the system says of the
// file's size; the storage, like the real one, reads nothing past the limit.
class MemoryStorage : public SettingsStorage {
 public:
  explicit MemoryStorage(std::string bytes) : bytes_(std::move(bytes)) {}
  Contents read(size_t limit) override {
    ++reads;
    if (failWithOutOfMemory) throw std::bad_alloc();
    if (bytes_.size() > limit) return {ProfileState::kReadable, true, {}};
    return {ProfileState::kReadable, false, bytes_};
  }
  void replace(const std::string& bytes) override {
    ++replaces;
    bytes_ = bytes;
  }
  const std::string& bytes() const { return bytes_; }

  int reads = 0;
  int replaces = 0;
  bool failWithOutOfMemory = false;

 private:
  std::string bytes_;
};

// Start-up's load, then the exit's store of what the window shows.
LoadedSettings startAndExit(SettingsProfile& profile, const ShownSettings& shown) {
  RememberedSettings settings(profile);
  const LoadedSettings loaded = settings.load(kBaudEntries, kProgramDir);
  settings.store(shown);
  settings.storeCount(shown.count);
  return loaded;
}

const ShownSettings kShownAtExit{"9600", "D:\\pkg\\a.mub", "12"};

// Over the bound the file is neither parsed nor rewritten, whatever it holds:
// the window shows the defaults of an unreadable file.
TEST(SettingsProfile, FileOverTheBoundIsLeftAloneAndDefaultsAreShown) {
  const std::string settings = "[Port]\r\nBaudRate=9600\r\n[ImportHistory]\r\nCount=5\r\n";
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"line breaks", std::string(kMaxSettingsFileBytes + 1, '\n')},
      {"settings, then padding", settings + std::string(kMaxSettingsFileBytes, ' ')},
      {"the mark and padding", kBom + settings + std::string(kMaxSettingsFileBytes - settings.size() - 2, ';')},
  };
  for (const auto& c : cases) {
    MemoryStorage storage(c.bytes);
    SettingsProfile profile(storage);
    EXPECT_EQ(profile.state(), ProfileState::kUnreadable) << c.name;
    const LoadedSettings loaded = startAndExit(profile, kShownAtExit);
    EXPECT_FALSE(loaded.storable) << c.name;
    EXPECT_EQ(loaded.baudIndex, 7) << c.name;  // 115200, as for an absent key
    EXPECT_EQ(loaded.count, "0") << c.name;
    EXPECT_EQ(loaded.initialDirectory, kProgramDir) << c.name;
    EXPECT_EQ(storage.replaces, 0) << c.name;
    EXPECT_EQ(storage.bytes(), c.bytes) << c.name;
  }
}

TEST(SettingsProfile, FileAtTheBoundIsRead) {
  std::string bytes = "[Port]\r\nBaudRate=9600\r\n[ImportHistory]\r\nCount=5\r\n;";
  bytes.append(kMaxSettingsFileBytes - bytes.size(), 'x');
  MemoryStorage storage(bytes);
  SettingsProfile profile(storage);
  const LoadedSettings loaded = startAndExit(profile, {"9600", "", "5"});
  EXPECT_TRUE(loaded.storable);
  EXPECT_EQ(loaded.baudIndex, 1);
  EXPECT_EQ(loaded.count, "5");
}

// A rewrite that would pass the bound (each bare line break becomes CR LF)
// is not made: the next start would find a file it must not read.
TEST(SettingsProfile, RewriteThatWouldPassTheBoundIsNotMade) {
  const std::string bytes = "[ImportHistory]\nCount=5\n" + std::string(kMaxSettingsFileBytes / 2 + 16, '\n');
  ASSERT_LE(bytes.size(), kMaxSettingsFileBytes);
  MemoryStorage storage(bytes);
  SettingsProfile profile(storage);
  EXPECT_EQ(profile.read("ImportHistory", "Count"), "5");
  profile.write("ImportHistory", "Count", "6");
  EXPECT_EQ(storage.replaces, 0);
  EXPECT_EQ(storage.bytes(), bytes);
}

TEST(SettingsProfile, OutOfMemoryWhileReadingCountsAsUnreadable) {
  MemoryStorage storage("[ImportHistory]\r\nCount=5\r\n");
  storage.failWithOutOfMemory = true;
  SettingsProfile profile(storage);
  const LoadedSettings loaded = startAndExit(profile, kShownAtExit);
  EXPECT_FALSE(loaded.storable);
  EXPECT_EQ(loaded.count, "0");
  EXPECT_EQ(storage.replaces, 0);
}

// A cfg.ini saved by an editor with a byte order mark keeps its BaudRate,
// gains no second [Port] and keeps the mark when the exit stores the settings.
TEST(SettingsProfile, ByteOrderMarkSurvivesStartAndExit) {
  const std::string file = kBom + "[Port]\r\nBaudRate=51200\r\n[History]\r\nFilePath=\r\n[ImportHistory]\r\nCount=4\r\n";
  MemoryStorage storage(file);
  SettingsProfile profile(storage);
  const LoadedSettings loaded = startAndExit(profile, {"51200", "", "5"});
  EXPECT_EQ(loaded.baudIndex, 4);
  EXPECT_EQ(loaded.count, "4");
  EXPECT_EQ(storage.bytes(),
            kBom + "[Port]\r\nBaudRate=51200\r\n[History]\r\nFilePath=\r\n[ImportHistory]\r\nCount=5\r\n");
}

}  // namespace
}  // namespace veltrin
