#pragma once
// Keeps a connection or run from being disturbed by the main window's other
// commands: opening a package is refused (and its button and menu item are
// greyed) while a run goes on, a close request during a run is asked about,
// and a confirmed close stops the run and ends the program only after the
// interrupted command has returned.
#include <functional>

#include "app/win32/shell.h"

namespace veltrin::app {

// Wires the close question's answers to the window. `exitSequence` is what a
// close finally runs (it does not return); `stopRun` stops the run going on
// as its "停止" would.
void guardRuns(Shell& shell, std::function<void()> exitSequence, std::function<void()> stopRun);

// Runs a run command (upgrade, model check, F8) unless the shell refuses it
// now; runs the exit sequence afterwards when a confirmed close waited for it.
void runGuarded(Shell& shell, const std::function<void()>& command);

// Runs the open-package command unless a run goes on.
void openGuarded(const std::function<void()>& command);

// The main window's close handler: false, because the exit sequence ends the
// process itself (at once, or once the stopped run has unwound).
bool closeRequested(Shell& shell);

// Windows asks whether the session may end (log-off, shutdown). Not while a
// run goes on: a flash cut short leaves a machine that cannot start. The
// refusal carries its reason, which goes once the run has returned; the run
// itself goes on to its end.
bool sessionMayEnd(Shell& shell);

}  // namespace veltrin::app
