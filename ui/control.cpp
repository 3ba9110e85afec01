/*
 * Wraps one dialog item's window handle. attach looks the handle up by ID, and every later call
 * hands that handle to a Win32 call, so attach must run first; until then the handle is null.
 * Texts cross in GBK and are converted to and from UTF-16 at the window. A push button's click is
 * stored in the dialog's command map under the control's ID.
 */
#include "ui/control.h"

#include "ui/dialog.h"
#include "ui/gbk_text.h"

namespace veltrin::ui {

void Control::attach(HWND dialog, int id) {
  id_ = id;
  hwnd_ = GetDlgItem(dialog, id);
}

std::string Control::text() const { return wideToGbk(wideText()); }

void Control::setText(const std::string& text) { setWideText(gbkToWide(text)); }

std::wstring Control::wideText() const {
  const int length = GetWindowTextLengthW(hwnd_);
  if (length <= 0) return {};
  // The buffer holds one extra character because GetWindowTextW counts the terminating zero in its
  // size. The string is then cut to the count actually copied, which is shorter if the text shrank
  // meanwhile.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(hwnd_, text.data(), length + 1);
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return text;
}

void Control::setWideText(const std::wstring& text) { SetWindowTextW(hwnd_, text.c_str()); }

void Control::appendAtEnd(const std::string& text) {
  const int end = GetWindowTextLengthW(hwnd_);
  SendMessageW(hwnd_, EM_SETSEL, static_cast<WPARAM>(end), static_cast<LPARAM>(end));
  const std::wstring wide = gbkToWide(text);
  SendMessageW(hwnd_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide.c_str()));
  SendMessageW(hwnd_, EM_SCROLLCARET, 0, 0);
}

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

void Control::updateNow() { UpdateWindow(hwnd_); }

void PushButton::onClick(Dialog& dialog, std::function<void()> handler) { dialog.onCommand(id_, std::move(handler)); }

}  // namespace veltrin::ui
