/*
 * Fills and reads a combo box through CB_ messages, converting each entry text between GBK and
 * UTF-16; each entry may carry an integer stored as its item data.
 */
#include "ui/drop_down_list.h"

#include "ui/gbk_text.h"

namespace veltrin::ui {

void DropDownList::addEntry(const std::string& text, intptr_t data) {
  const std::wstring wide = gbkToWide(text);
  const LRESULT index = SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  // CB_ADDSTRING returns a negative error code on failure, and then no item data is stored.
  if (index >= 0) SendMessageW(hwnd_, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
}

int DropDownList::count() const { return static_cast<int>(SendMessageW(hwnd_, CB_GETCOUNT, 0, 0)); }

std::string DropDownList::entryText(int index) const {
  const LRESULT length = SendMessageW(hwnd_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT got = SendMessageW(hwnd_, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return wideToGbk(text);
}

int DropDownList::selectedIndex() const {
  const LRESULT index = SendMessageW(hwnd_, CB_GETCURSEL, 0, 0);
  // CB_ERR is mapped to -1 so that callers need no Windows constant.
  return index == CB_ERR ? -1 : static_cast<int>(index);
}

void DropDownList::select(int index) { SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

}  // namespace veltrin::ui
