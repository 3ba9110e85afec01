/*
 * Runs a modal dialog whose one static procedure finds the Dialog object through DWLP_USER and
 * routes messages to handler maps by command ID, timer ID or message number. runModal passes the
 * object's address to DialogBoxParamW, WM_INITDIALOG stores it and runs the init handler, and
 * later messages look it up. Messages that arrive before WM_INITDIALOG find no object and get
 * FALSE. When the modal loop returns, the handle is cleared and every label brush is deleted.
 */
#include "ui/dialog.h"

#include "ui/gbk_text.h"

namespace veltrin::ui {

intptr_t Dialog::runModal(HINSTANCE instance, int templateId, HWND owner, std::function<void(Dialog&)> onInit) {
  onInit_ = std::move(onInit);
  const intptr_t result = DialogBoxParamW(instance, MAKEINTRESOURCEW(templateId), owner, &Dialog::procedure,
                                          reinterpret_cast<LPARAM>(this));
  // Cleared so that end() on a finished dialog does nothing.
  hwnd_ = nullptr;
  for (auto& [id, colours] : colours_) {
    if (colours.brush != nullptr) DeleteObject(colours.brush);
  }
  colours_.clear();
  return result;
}

void Dialog::end(intptr_t result) {
  if (hwnd_ != nullptr) EndDialog(hwnd_, result);
}

void Dialog::setSmallIcon(HICON icon) { SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon)); }

std::string Dialog::title() const {
  const int length = GetWindowTextLengthW(hwnd_);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(hwnd_, text.data(), length + 1);
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return wideToGbk(text);
}

void Dialog::setTitle(const std::string& title) { SetWindowTextW(hwnd_, gbkToWide(title).c_str()); }

void Dialog::setLabelColours(int id, uint32_t text, uint32_t background) {
  auto old = colours_.find(id);
  if (old != colours_.end() && old->second.brush != nullptr) DeleteObject(old->second.brush);
  // A background equal to kTransparentBackground keeps no brush; WM_CTLCOLORSTATIC then hands out
  // the stock null brush instead.
  HBRUSH brush = background == kTransparentBackground ? nullptr : CreateSolidBrush(background);
  colours_[id] = Colours{text, background, brush};
}

void Dialog::requestClose() { SendMessageW(hwnd_, WM_CLOSE, 0, 0); }

INT_PTR CALLBACK Dialog::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<Dialog*>(lParam);
    SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    self->hwnd_ = hwnd;
    if (self->onInit_) self->onInit_(*self);
    return TRUE;
  }
  auto* self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (self == nullptr) return FALSE;
  return self->handle(message, wParam, lParam);
}

// A dialog procedure answers through DWLP_MSGRESULT: TRUE lets the session
// end. WM_ENDSESSION with FALSE says the end was called off.
INT_PTR Dialog::sessionEnding(UINT message, WPARAM wParam) {
  // WM_QUERYENDSESSION always counts as ending, and WM_ENDSESSION only when wParam is non-zero, so
  // an end that was called off runs no handler.
  const bool ending = message == WM_QUERYENDSESSION || wParam != FALSE;
  if (ending && sessionEndHandler_) sessionEndHandler_();
  LONG_PTR answer = 0;
  if (message == WM_QUERYENDSESSION) answer = (!sessionEndQuery_ || sessionEndQuery_()) ? TRUE : FALSE;
  SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, answer);
  // TRUE says the message was handled, so Windows reads the answer stored in DWLP_MSGRESULT.
  return TRUE;
}

INT_PTR Dialog::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      auto it = commands_.find(LOWORD(wParam));
      if (it == commands_.end()) return FALSE;
      // Keep a copy: a handler may replace itself (about box re-attach).
      Handler handler = it->second;
      handler();
      return TRUE;
    }
    case WM_TIMER: {
      auto it = timers_.find(static_cast<uintptr_t>(wParam));
      if (it == timers_.end()) return FALSE;
      Handler handler = it->second;
      handler();
      return TRUE;
    }
    case WM_CLOSE:
      if (!closeHandler_ || closeHandler_()) EndDialog(hwnd_, 0);
      return TRUE;
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION:
      return sessionEnding(message, wParam);
    case WM_CTLCOLORSTATIC: {
      // Colours are looked up by the static control's ID; a label without colours gets default
      // painting by returning FALSE.
      auto it = colours_.find(GetDlgCtrlID(reinterpret_cast<HWND>(lParam)));
      if (it == colours_.end()) return FALSE;
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, it->second.text);
      if (it->second.background == kTransparentBackground) {
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<INT_PTR>(GetStockObject(NULL_BRUSH));
      }
      SetBkColor(dc, it->second.background);
      return reinterpret_cast<INT_PTR>(it->second.brush);
    }
    default: {
      // Messages with no case above, such as WM_APP ones, go to the onMessage map; the handler is
      // copied before the call for the same reason as commands.
      auto it = messages_.find(message);
      if (it == messages_.end()) return FALSE;
      Handler handler = it->second;
      handler();
      return TRUE;
    }
  }
}

}  // namespace veltrin::ui
