#pragma once
// A wrapper attached to one item of a dialog template by its ID.
#include <windows.h>

#include <functional>
#include <string>

namespace veltrin::ui {

class Dialog;

class Control {
 public:
  void attach(HWND dialog, int id);
  HWND handle() const { return hwnd_; }
  int id() const { return id_; }

  std::string text() const;
  void setText(const std::string& text);
  // The text as the window holds it, for paths that GBK may not hold.
  std::wstring wideText() const;
  void setWideText(const std::wstring& text);
  // Edit controls: moves the caret to the end (whatever was selected),
  // inserts `text` there and scrolls the caret into view, so the tail of a
  // long text shows.
  void appendAtEnd(const std::string& text);
  void show(bool visible);
  bool visible() const;
  void enable(bool enabled);
  bool enabled() const;
  void focus();
  int height() const;
  void setHeight(int height);
  // Repaints now rather than at the next WM_PAINT of the queue.
  void redrawNow();
  // Paints now only what is already waiting to be painted (nothing if none).
  void updateNow();

 protected:
  HWND hwnd_ = nullptr;
  int id_ = 0;
};

class PushButton : public Control {
 public:
  void onClick(Dialog& dialog, std::function<void()> handler);
};

}  // namespace veltrin::ui
