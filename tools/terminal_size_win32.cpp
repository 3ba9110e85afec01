/*
 * Reads standard error's console size from its visible window rather than its scrollback buffer.
 */
#include <windows.h>

#include "tools/terminal_size.h"

namespace veltrin::mubtool {

int errorTerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 80;
  // The bounds are inclusive, e.g. Left 0 and Right 119 give 120 columns.
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? columns : 80;
}

int errorTerminalRows() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return 0;
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  return rows > 0 ? rows : 0;
}

}  // namespace veltrin::mubtool
