#include "app/settings.h"

#include <cstdint>

#include "package/gbk_walk.h"
#include "ui/path_text.h"

namespace veltrin {

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (lowerAscii(text[i]) != lowerAscii(prefix[i])) return false;
  }
  return true;
}

std::string resetBaudRate(const std::vector<std::string>& baudEntries) {
  return baudEntries.size() > static_cast<size_t>(kResetBaudIndex) ? baudEntries[kResetBaudIndex] : std::string();
}

void writeDefaults(Profile& profile, const std::vector<std::string>& baudEntries) {
  profile.write(kPortSection, kBaudRateKey, resetBaudRate(baudEntries));
  profile.write(kHistorySection, kFilePathKey, "");
  profile.write(kImportHistorySection, kCountKey, kDefaultCount);
}

// An empty or missing BaudRate or Count is put back on its own; the stored
// package path and the other value stay.
void repairEmptyValues(Profile& profile, const std::vector<std::string>& baudEntries) {
  if (profile.read(kPortSection, kBaudRateKey).value_or("").empty()) {
    profile.write(kPortSection, kBaudRateKey, resetBaudRate(baudEntries));
  }
  if (profile.read(kImportHistorySection, kCountKey).value_or("").empty()) {
    profile.write(kImportHistorySection, kCountKey, kDefaultCount);
  }
}

// The entry that a stored rate selects. An absent key reads as 115200; a
// value that begins no entry (300, or empty) selects the entry a fresh file
// stores, so the list always has a selection and the exit never stores an
// empty rate.
int baudIndexFor(const std::optional<std::string>& stored, const std::vector<std::string>& baudEntries) {
  const int index = firstEntryStartingWith(baudEntries, stored.value_or(kDefaultBaudRate));
  if (index >= 0 && !(stored && stored->empty())) return index;
  return baudEntries.size() > static_cast<size_t>(kResetBaudIndex) ? kResetBaudIndex : index;
}

}  // namespace

int firstEntryStartingWith(const std::vector<std::string>& entries, const std::string& prefix) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (startsWithIgnoringCase(entries[i], prefix)) return static_cast<int>(i);
  }
  return -1;
}

std::string folderOf(const std::string& path) {
  size_t slash = std::string::npos;
  if (ui::isUnicodePathText(path)) {
    slash = path.rfind('\\');  // UTF-8 never hides a backslash inside a character
  } else {
    // In GBK a backslash byte can be the second half of a character.
    for (size_t at = 0; at < path.size(); at += gbkCharLength(static_cast<uint8_t>(path[at]))) {
      if (path[at] == '\\') slash = at;
    }
  }
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

LoadedSettings loadSettings(Profile& profile, const std::vector<std::string>& baudEntries,
                            const std::string& programDirectory) {
  const ProfileState state = profile.state();
  if (state == ProfileState::kAbsent) writeDefaults(profile, baudEntries);
  if (state == ProfileState::kReadable) repairEmptyValues(profile, baudEntries);

  LoadedSettings loaded;
  loaded.storable = state != ProfileState::kUnreadable;
  loaded.baudIndex = baudIndexFor(profile.read(kPortSection, kBaudRateKey), baudEntries);
  loaded.count = profile.read(kImportHistorySection, kCountKey).value_or(kDefaultCount);

  const std::string path = profile.read(kHistorySection, kFilePathKey).value_or("");
  loaded.initialDirectory = path.empty() ? programDirectory : folderOf(path);
  return loaded;
}

void storeSettings(Profile& profile, const ShownSettings& shown) {
  if (!shown.baudRate.empty() && shown.baudRate != profile.read(kPortSection, kBaudRateKey).value_or("")) {
    profile.write(kPortSection, kBaudRateKey, shown.baudRate);
  }
  if (!shown.filePath.empty() && !ui::isUnicodePathText(shown.filePath) &&
      shown.filePath != profile.read(kHistorySection, kFilePathKey).value_or("")) {
    profile.write(kHistorySection, kFilePathKey, shown.filePath);
  }
  storeCount(profile, shown.count);
}

void storeCount(Profile& profile, const std::string& count) {
  // An empty Count would be taken for a damaged file at the next start.
  if (!count.empty() && count != profile.read(kImportHistorySection, kCountKey).value_or("")) {
    profile.write(kImportHistorySection, kCountKey, count);
  }
}

LoadedSettings RememberedSettings::load(const std::vector<std::string>& baudEntries,
                                       const std::string& programDirectory) {
  const LoadedSettings loaded = loadSettings(profile_, baudEntries, programDirectory);
  storable_ = loaded.storable;
  return loaded;
}

void RememberedSettings::store(const ShownSettings& shown) {
  if (storable_) storeSettings(profile_, shown);
}

void RememberedSettings::storeCount(const std::string& count) {
  if (storable_) veltrin::storeCount(profile_, count);
}

}  // namespace veltrin
