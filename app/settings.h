#pragma once
// The three remembered settings of cfg.ini: what start-up loads and what the
// exit sequence, the end of the Windows session and a raised counter store.
// Texts are GBK and compared byte for byte.
#include <optional>
#include <string>
#include <vector>

namespace veltrin {

inline constexpr const char* kPortSection = "Port";
inline constexpr const char* kBaudRateKey = "BaudRate";
inline constexpr const char* kHistorySection = "History";
inline constexpr const char* kFilePathKey = "FilePath";
inline constexpr const char* kImportHistorySection = "ImportHistory";
inline constexpr const char* kCountKey = "Count";

inline constexpr const char* kDefaultBaudRate = "115200";  // when the key is absent
inline constexpr const char* kDefaultCount = "0";
// A fresh file stores this entry's text; an empty or unknown stored rate
// selects it too.
inline constexpr int kResetBaudIndex = 3;

// What the settings file is when start-up looks at it.
enum class ProfileState {
  kAbsent,      // no file: the defaults are written
  kReadable,
  kUnreadable,  // present but cannot be read (locked, no permission)
};

// The settings file as the logic sees it. Write failures are not reported.
class Profile {
 public:
  virtual ~Profile() = default;
  virtual ProfileState state() = 0;
  // Nothing when the key is absent; "" for an empty value.
  virtual std::optional<std::string> read(const std::string& section, const std::string& key) = 0;
  virtual void write(const std::string& section, const std::string& key, const std::string& value) = 0;
};

struct LoadedSettings {
  int baudIndex;      // -1 only when the list has no entry to fall back on
  std::string count;  // shown unchanged
  std::string initialDirectory;
  // False when the file was there but could not be read: what the window
  // shows then are defaults, and storing them would overwrite the real
  // values, so nothing is stored for the rest of the run.
  bool storable;
};

// `baudEntries` are the baud-rate list's texts in order; `programDirectory`
// has no trailing backslash. Writes the defaults when the file is absent,
// and puts back an empty or missing BaudRate or Count on its own, leaving the
// other settings as they are.
LoadedSettings loadSettings(Profile& profile, const std::vector<std::string>& baudEntries,
                            const std::string& programDirectory);

// What the window shows when settings are stored.
struct ShownSettings {
  std::string baudRate;  // "" when no entry is selected
  std::string filePath;  // the file path field, as a path text
  std::string count;     // the counter field
};

// Writes only what differs from the file. An empty path never clears the
// stored one, nor is a path stored that GBK cannot hold (the stored path
// stays the last one that fits); no selection never clears the stored rate.
void storeSettings(Profile& profile, const ShownSettings& shown);

// Stores the counter on its own, when it differs from the file.
void storeCount(Profile& profile, const std::string& count);

// The settings of one run of the program: loaded once at start-up, then
// stored at every occasion (exit, end of the Windows session, a raised
// counter), unless the load found a file it could not read.
class RememberedSettings {
 public:
  explicit RememberedSettings(Profile& profile) : profile_(profile) {}
  LoadedSettings load(const std::vector<std::string>& baudEntries, const std::string& programDirectory);
  void store(const ShownSettings& shown);
  void storeCount(const std::string& count);

 private:
  Profile& profile_;
  bool storable_ = false;  // nothing is stored before a load
};

// First entry that begins with `prefix` (ASCII case ignored), or -1.
int firstEntryStartingWith(const std::vector<std::string>& entries, const std::string& prefix);

// The folder of a path text: the part before its last backslash; "" when
// there is none.
std::string folderOf(const std::string& path);

}  // namespace veltrin
