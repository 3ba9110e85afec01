#pragma once
// The few facts about the computer and its files that mubtool's machine
// commands need, one implementation per platform.
#include <string>

namespace veltrin::mubtool {

std::string hostName();
// "2026-05-04T09:30:12Z"
std::string utcTimeNow();
// True when standard error is a terminal that takes cursor movements.
bool errorStreamIsTerminal();
// Lets the calling thread's short sleeps end on time: the engine's waits of
// a few microseconds run once or twice per data frame.
void useShortSleeps();

// The system's text for an error number (errno, GetLastError()).
std::string systemErrorReason(unsigned long error);

// The name under which two spellings of one port compare equal: the real
// path of a device (symlinks such as /dev/serial/by-id/... resolved), or
// the COM port's name without its \\.\ prefix, in capitals. A name that
// names nothing stays as it is.
std::string canonicalPortName(const std::string& port);

// Why a port did not open, as far as waiting goes: the kinds that no wait
// cures fail the run at once.
enum class OpenFailure { Curable, NoSuchDevice, NotATerminal, PermissionDenied };
OpenFailure classifyOpenFailure(unsigned long systemError);

}  // namespace veltrin::mubtool
