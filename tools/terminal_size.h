#pragma once
// The width of the terminal that standard error shows on, read afresh at
// each call so a resized window counts at the next redraw.
namespace veltrin::mubtool {

// Columns, or 80 when standard error is no terminal or does not say.
int errorTerminalColumns();
// Rows, or 0 when standard error is no terminal or does not say.
int errorTerminalRows();

}  // namespace veltrin::mubtool
