#pragma once
// cfg.ini for the main window: loaded once at start-up, stored at the exit,
// when the Windows session ends, and the counter whenever a completed
// upgrade raises it, so neither a log-off nor a crash loses the count.
#include <string>

#include "app/win32/shell.h"

namespace veltrin::app {

// Selects the stored rate, shows the count and sets the open-file dialog's
// initial folder. Needs shell.settingsPath and the filled baud-rate list.
void loadRememberedSettings(Shell& shell);
// Stores what the window shows now: rate, package path, count.
void storeRememberedSettings(Shell& shell);
// Stores the counter that the run just raised.
void storeRaisedCount(const std::string& count);

}  // namespace veltrin::app
