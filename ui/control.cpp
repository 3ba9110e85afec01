#include "ui/control.h"

#include "ui/dialog.h"
#include "ui/gbk_text.h"

namespace veltrin::ui {

void Control::attach(HWND dialog, int id) {
  id_ = id;
  hwnd_ = GetDlgItem(dialog, id);
}

std::string Control::text() const {
  const int length = GetWindowTextLengthW(hwnd_);
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(hwnd_, text.data(), length + 1);
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return wideToGbk(text);
}

void Control::setText(const std::string& text) { SetWindowTextW(hwnd_, gbkToWide(text).c_str()); }

void Control::show(bool visible) { ShowWindow(hwnd_, visible ? SW_SHOW : SW_HIDE); }

bool Control::visible() const { return IsWindowVisible(hwnd_) != FALSE; }

void Control::enable(bool enabled) { EnableWindow(hwnd_, enabled ? TRUE : FALSE); }

bool Control::enabled() const { return IsWindowEnabled(hwnd_) != FALSE; }

void Control::focus() { SetFocus(hwnd_); }

int Control::height() const {
  RECT rect{};
  GetWindowRect(hwnd_, &rect);
  return rect.bottom - rect.top;
}

void Control::setHeight(int height) {
  RECT rect{};
  GetWindowRect(hwnd_, &rect);
  SetWindowPos(hwnd_, nullptr, 0, 0, rect.right - rect.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Control::redrawNow() { RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }

void PushButton::onClick(Dialog& dialog, std::function<void()> handler) { dialog.onCommand(id_, std::move(handler)); }

}  // namespace veltrin::ui
