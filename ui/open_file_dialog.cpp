#include "ui/open_file_dialog.h"

#include <commdlg.h>

#include <vector>

#include "ui/file_filter.h"
#include "ui/gbk_text.h"
#include "ui/wide_path.h"

namespace veltrin::ui {

std::optional<std::string> OpenFileDialog::show(HWND owner) const {
  const std::wstring filter = gbkToWide(doubleZeroFilter(filter_));
  const std::wstring title = gbkToWide(title_);
  const std::wstring folder = widePath(initialDirectory_);
  std::vector<wchar_t> path(MAX_PATH * 4, L'\0');

  OPENFILENAMEW request{};
  request.lStructSize = sizeof(request);
  request.hwndOwner = owner;
  request.lpstrFilter = filter.c_str();
  request.nFilterIndex = 1;
  request.lpstrFile = path.data();
  request.nMaxFile = static_cast<DWORD>(path.size());
  request.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  request.lpstrTitle = title.c_str();
  // The current folder stays where it was: a package's folder may hold
  // programs or libraries of the package's sender.
  request.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&request)) return std::nullopt;
  return pathText(path.data());
}

}  // namespace veltrin::ui
