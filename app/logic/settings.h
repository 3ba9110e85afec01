#pragma once
// The three remembered settings of cfg.ini: what start-up loads and what the
// exit sequence stores. Texts are GBK and compared byte for byte.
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
inline constexpr int kResetBaudIndex = 3;  // the reset stores this entry's text

// The settings file as the logic sees it. Write failures are not reported.
class Profile {
 public:
  virtual ~Profile() = default;
  virtual bool exists() = 0;
  // Nothing when the key is absent; "" for an empty value.
  virtual std::optional<std::string> read(const std::string& section, const std::string& key) = 0;
  virtual void write(const std::string& section, const std::string& key, const std::string& value) = 0;
};

struct LoadedSettings {
  int baudIndex;      // -1: no entry begins with the stored value
  std::string count;  // shown unchanged
  std::string initialDirectory;
};

// `baudEntries` are the baud-rate list's texts in order; `programDirectory`
// has no trailing backslash. May reset the file to its defaults first.
LoadedSettings loadSettings(Profile& profile, const std::vector<std::string>& baudEntries,
                            const std::string& programDirectory);

// What the window shows at exit.
struct ShownSettings {
  std::string baudRate;  // "" when no entry is selected
  std::string filePath;  // the file path field
  std::string count;     // the counter field
};

// Writes only what differs from the file; an empty path never clears it.
void storeSettings(Profile& profile, const ShownSettings& shown);

// First entry that begins with `prefix` (ASCII case ignored), or -1.
int firstEntryStartingWith(const std::vector<std::string>& entries, const std::string& prefix);

// The folder of a stored package path: the part before its last backslash;
// "" when there is none.
std::string folderOf(const std::string& path);

}  // namespace veltrin
