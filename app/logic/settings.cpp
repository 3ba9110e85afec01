/*
 * Loads and stores the three remembered settings through the Profile interface. loadSettings first
 * resets the file when it is missing or has an empty or absent baud rate or count. It then reads
 * the values the window shows. storeSettings writes back only the values that differ from what the
 * file holds at that moment.
 */
#include "app/logic/settings.h"

namespace veltrin {

namespace {

bool needsReset(Profile& profile) {
  // The file path is not checked, so an empty or absent path alone causes no reset.
  if (!profile.exists()) return true;
  if (profile.read(kPortSection, kBaudRateKey).value_or("").empty()) return true;
  return profile.read(kImportHistorySection, kCountKey).value_or("").empty();
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (lowerAscii(text[i]) != lowerAscii(prefix[i])) return false;
  }
  return true;
}

}  // namespace

int firstEntryStartingWith(const std::vector<std::string>& entries, const std::string& prefix) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (startsWithIgnoringCase(entries[i], prefix)) return static_cast<int>(i);
  }
  return -1;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

LoadedSettings loadSettings(Profile& profile, const std::vector<std::string>& baudEntries,
                            const std::string& programDirectory) {
  if (needsReset(profile)) {
    const std::string resetBaud =
        baudEntries.size() > static_cast<size_t>(kResetBaudIndex) ? baudEntries[kResetBaudIndex] : std::string();
    profile.write(kPortSection, kBaudRateKey, resetBaud);
    profile.write(kHistorySection, kFilePathKey, "");
    profile.write(kImportHistorySection, kCountKey, kDefaultCount);
  }

  LoadedSettings loaded;
  // The default applies only when the key is still absent after any reset, for example when the
  // reset's write did not take.
  const std::string baud = profile.read(kPortSection, kBaudRateKey).value_or(kDefaultBaudRate);
  // This is a prefix match: a stored 115200 selects the first entry that begins with 115200. An
  // empty stored value matches the first entry, or gives -1 when the list is empty.
  loaded.baudIndex = firstEntryStartingWith(baudEntries, baud);
  loaded.count = profile.read(kImportHistorySection, kCountKey).value_or(kDefaultCount);

  const std::string path = profile.read(kHistorySection, kFilePathKey).value_or("");
  // C:\pkg\a.bin gives C:\pkg; a path without a backslash gives an empty folder.
  loaded.initialDirectory = path.empty() ? programDirectory : folderOf(path);
  return loaded;
}

void storeSettings(Profile& profile, const ShownSettings& shown) {
  if (shown.baudRate != profile.read(kPortSection, kBaudRateKey).value_or("")) {
    profile.write(kPortSection, kBaudRateKey, shown.baudRate);
  }
  // An empty path field never clears a stored path.
  if (!shown.filePath.empty() && shown.filePath != profile.read(kHistorySection, kFilePathKey).value_or("")) {
    profile.write(kHistorySection, kFilePathKey, shown.filePath);
  }
  if (shown.count != profile.read(kImportHistorySection, kCountKey).value_or("")) {
    profile.write(kImportHistorySection, kCountKey, shown.count);
  }
}

}  // namespace veltrin
