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
// Appends `text` to the file, creating it; false on any failure.
bool appendToFile(const std::string& utf8Path, const std::string& text);

}  // namespace veltrin::mubtool
