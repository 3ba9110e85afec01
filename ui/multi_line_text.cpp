#include "ui/multi_line_text.h"

#include "ui/gbk_text.h"

namespace veltrin::ui {

void MultiLineText::append(const std::string& text) {
  const int end = GetWindowTextLengthW(hwnd_);
  SendMessageW(hwnd_, EM_SETSEL, static_cast<WPARAM>(end), static_cast<LPARAM>(end));
  const std::wstring wide = gbkToWide(text);
  SendMessageW(hwnd_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide.c_str()));
  SendMessageW(hwnd_, EM_SCROLLCARET, 0, 0);
}

}  // namespace veltrin::ui
