/*
 * Turns a SettingsStorage into a Profile with a size bound. Each state, read or write fetches the
 * whole file afresh through contents(), which counts an oversized file, or one that ran out of
 * memory, as unreadable.
 */
#include "app/settings_profile.h"

#include <new>

#include "app/ini_document.h"

namespace veltrin {

SettingsStorage::Contents SettingsProfile::contents() {
  try {
    SettingsStorage::Contents contents = storage_.read(kMaxSettingsFileBytes);
    // Checks the byte count as well as tooLarge, so a storage that hands back more than the limit
    // is still refused; the swap frees those bytes.
    if (contents.tooLarge || contents.bytes.size() > kMaxSettingsFileBytes) {
      contents.state = ProfileState::kUnreadable;
      std::string().swap(contents.bytes);
    }
    return contents;
  } catch (const std::bad_alloc&) {
    return {ProfileState::kUnreadable, false, {}};
  }
}

ProfileState SettingsProfile::state() { return contents().state; }

std::optional<std::string> SettingsProfile::read(const std::string& section, const std::string& key) {
  try {
    const SettingsStorage::Contents file = contents();
    // An absent or unreadable file yields no value for every key.
    if (file.state != ProfileState::kReadable) return std::nullopt;
    return IniDocument(file.bytes).get(section, key);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

void SettingsProfile::write(const std::string& section, const std::string& key, const std::string& value) {
  try {
    const SettingsStorage::Contents file = contents();
    // An absent file is still written, starting from empty bytes; an unreadable one is left
    // untouched.
    if (file.state == ProfileState::kUnreadable) return;
    IniDocument document(file.bytes);
    document.set(section, key, value);
    const std::string bytes = document.bytes();
    // A rewrite that would pass the bound is dropped, so the file stays loadable at the next
    // start.
    if (bytes.size() > kMaxSettingsFileBytes) return;
    storage_.replace(bytes);
  } catch (const std::bad_alloc&) {
    // The file stays as it was.
  }
}

}  // namespace veltrin
