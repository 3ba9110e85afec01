/*
 * Splits a status bar into parts and sets their texts, converting GBK to UTF-16.
 */
#include "ui/status_bar.h"

#include <commctrl.h>

#include "ui/gbk_text.h"

namespace veltrin::ui {

void StatusBar::setPartWidths(const std::vector<int>& widths) {
  // SB_SETPARTS wants right edges: widths {100, 80, 50} become edges {100, 180, 230}.
  std::vector<int> rightEdges;
  int edge = 0;
  for (int width : widths) {
    edge += width;
    rightEdges.push_back(edge);
  }
  SendMessageW(hwnd_, SB_SETPARTS, rightEdges.size(), reinterpret_cast<LPARAM>(rightEdges.data()));
}

int StatusBar::width() const {
  RECT area{};
  GetClientRect(hwnd_, &area);
  return area.right - area.left;
}

void StatusBar::setPartText(int part, const std::string& text) {
  const std::wstring wide = gbkToWide(text);
  // The part index goes in wParam with no drawing-style flags.
  SendMessageW(hwnd_, SB_SETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(wide.c_str()));
}

}  // namespace veltrin::ui
