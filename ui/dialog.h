#pragma once
// A dialog window from a template: one dialog procedure that routes commands,
// timer ticks, close requests and label colours to handlers.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace veltrin::ui {

// Background colour value that means "transparent".
inline constexpr uint32_t kTransparentBackground = 0xFF000000u;

class Dialog {
 public:
  using Handler = std::function<void()>;

  // Shows the dialog modally and blocks until it ends; `onInit` runs before
  // the window is first shown. Returns the value given to end().
  intptr_t runModal(HINSTANCE instance, int templateId, HWND owner, std::function<void(Dialog&)> onInit);
  void end(intptr_t result);

  HWND handle() const { return hwnd_; }
  void setSmallIcon(HICON icon);
  std::string title() const;
  void setTitle(const std::string& title);

  // Menu commands and button clicks arrive as the same WM_COMMAND.
  void onCommand(int id, Handler handler) { commands_[id] = std::move(handler); }
  // Runs on every close request; the window closes only if it returns true.
  void onClose(std::function<bool()> handler) { closeHandler_ = std::move(handler); }
  void onTimer(uintptr_t timerId, Handler handler) { timers_[timerId] = std::move(handler); }
  // Any other window message (e.g. a private WM_APP message).
  void onMessage(unsigned message, Handler handler) { messages_[message] = std::move(handler); }
  // Runs when Windows asks whether the session may end and again when it
  // ends (log-off, shutdown).
  void onSessionEnd(Handler handler) { sessionEndHandler_ = std::move(handler); }
  // Answers Windows' question whether the session may end (after the
  // handler above ran); without one it may.
  void onSessionEndQuery(std::function<bool()> mayEnd) { sessionEndQuery_ = std::move(mayEnd); }
  void setLabelColours(int id, uint32_t text, uint32_t background);
  // Sends the window a close request (WM_CLOSE).
  void requestClose();

 private:
  static INT_PTR CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR handle(UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR sessionEnding(UINT message, WPARAM wParam);

  struct Colours {
    uint32_t text;
    uint32_t background;
    HBRUSH brush;  // null for a transparent background
  };

  HWND hwnd_ = nullptr;
  std::function<void(Dialog&)> onInit_;
  std::map<int, Handler> commands_;
  std::map<uintptr_t, Handler> timers_;
  std::map<unsigned, Handler> messages_;
  std::map<int, Colours> colours_;
  std::function<bool()> closeHandler_;
  Handler sessionEndHandler_;
  std::function<bool()> sessionEndQuery_;
};

}  // namespace veltrin::ui
