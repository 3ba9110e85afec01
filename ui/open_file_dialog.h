#pragma once
// The common open-file dialog. Folders and the chosen file are path texts
// (path_text.h): GBK when the path fits, whole UTF-16 kept otherwise.
#include <windows.h>

#include <optional>
#include <string>

namespace veltrin::ui {

class OpenFileDialog {
 public:
  void setTitle(const std::string& title) { title_ = title; }
  // "description|pattern", as the user reads it.
  void setFilter(const std::string& filter) { filter_ = filter; }
  void setInitialDirectory(const std::string& directory) { initialDirectory_ = directory; }
  const std::string& initialDirectory() const { return initialDirectory_; }
  // The chosen path, or nothing when the user cancels.
  std::optional<std::string> show(HWND owner) const;

 private:
  std::string title_;
  std::string filter_;
  std::string initialDirectory_;
};

}  // namespace veltrin::ui
