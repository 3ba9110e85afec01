#pragma once
// The main window's initialisation, its handlers and the exit sequence.
#include "app/win32/shell.h"
#include "core/host.h"

namespace veltrin::app {

// Shows the main window modally (template 1000) and returns its result; in
// practice the exit sequence ends the process first.
intptr_t runMainWindow(Shell& shell, Host& host);

}  // namespace veltrin::app
