#pragma once
// cfg.ini on disk, as GBK bytes whatever the Windows locale. The file is read
// afresh for every value. A write never leaves a half-written file: the new
// text goes to a file beside it, which then replaces cfg.ini in one step.
// A file that is there but cannot be read is never rewritten. Failures are
// silent.
#include <string>

#include "app/settings.h"

namespace veltrin::app {

class SettingsFile : public Profile {
 public:
  explicit SettingsFile(std::wstring path) : path_(std::move(path)) {}
  ProfileState state() override;
  std::optional<std::string> read(const std::string& section, const std::string& key) override;
  void write(const std::string& section, const std::string& key, const std::string& value) override;

 private:
  std::wstring path_;
};

}  // namespace veltrin::app
