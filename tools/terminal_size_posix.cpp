/*
 * Reads standard error's terminal size through TIOCGWINSZ at every call.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include "tools/terminal_size.h"

namespace veltrin::mubtool {

int errorTerminalColumns() {
  winsize size{};
  // A reported width of zero is replaced by 80, while a height of zero is returned as it stands.
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

int errorTerminalRows() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_row;
}

}  // namespace veltrin::mubtool
