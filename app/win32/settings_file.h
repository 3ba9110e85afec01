#pragma once
// cfg.ini on disk, as GBK bytes whatever the Windows locale. A write never
// leaves a half-written file: the new text goes to a file beside it, which
// then replaces cfg.ini in one step. Failures are silent.
#include <string>

#include "app/settings_profile.h"

namespace veltrin::app {

class SettingsFile : public SettingsStorage {
 public:
  explicit SettingsFile(std::wstring path) : path_(std::move(path)) {}
  Contents read(size_t limit) override;
  void replace(const std::string& bytes) override;

 private:
  std::wstring path_;
};

// The settings of cfg.ini at `path`, bounded as SettingsProfile says.
class SettingsFileProfile : public SettingsProfile {
 public:
  explicit SettingsFileProfile(std::wstring path) : SettingsProfile(file_), file_(std::move(path)) {}

 private:
  SettingsFile file_;
};

}  // namespace veltrin::app
