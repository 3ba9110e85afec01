#pragma once
// cfg.ini as the settings logic sees it (a Profile), over the file itself.
// The file comes from outside the program, so it costs at most its bound: a
// file over 1 MiB is not read at all, and is treated like one that cannot be
// read (defaults shown, nothing stored, the file left as it is). A rewrite
// that would pass the bound is not made either. The file is read afresh for
// every value, so that every other program's change is seen.
#include <cstddef>
#include <string>

#include "app/settings.h"

namespace veltrin {

inline constexpr size_t kMaxSettingsFileBytes = size_t{1} << 20;

// The file under the profile; one implementation per system.
class SettingsStorage {
 public:
  struct Contents {
    ProfileState state = ProfileState::kAbsent;
    bool tooLarge = false;  // longer than the limit asked for: bytes are empty
    std::string bytes;
  };

  virtual ~SettingsStorage() = default;
  // The whole file when it holds at most `limit` bytes.
  virtual Contents read(size_t limit) = 0;
  // Replaces the whole file in one step; failures are silent.
  virtual void replace(const std::string& bytes) = 0;
};

class SettingsProfile : public Profile {
 public:
  explicit SettingsProfile(SettingsStorage& storage) : storage_(storage) {}
  ProfileState state() override;
  std::optional<std::string> read(const std::string& section, const std::string& key) override;
  void write(const std::string& section, const std::string& key, const std::string& value) override;

 private:
  // The file's contents, with a too large file or one that ran out of memory
  // while it was read counted as unreadable.
  SettingsStorage::Contents contents();

  SettingsStorage& storage_;
};

}  // namespace veltrin
