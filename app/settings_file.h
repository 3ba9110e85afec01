#pragma once
// cfg.ini on disk. The file is read afresh for every value and rewritten
// whole for every write, as GBK bytes whatever the Windows locale; reads
// never touch it. Failures are silent.
#include <string>

#include "app/logic/settings.h"

namespace veltrin::shell {

class SettingsFile : public Profile {
 public:
  explicit SettingsFile(std::string path) : path_(std::move(path)) {}
  bool exists() override;
  std::optional<std::string> read(const std::string& section, const std::string& key) override;
  void write(const std::string& section, const std::string& key, const std::string& value) override;

 private:
  std::string path_;
};

}  // namespace veltrin::shell
