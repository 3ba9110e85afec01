#pragma once
// The status bar clock: date and time to the minute, right-aligned.
#include <string>

namespace veltrin {

struct LocalMinute {
  int year;
  int month;
  int day;
  int hour;
  int minute;
};

// "2015年3月5日14时7分": every number decimal, without leading zeros. The time
// part stands there at every minute, the full hour and midnight included.
std::string clockText(const LocalMinute& when);

// Sixteen blanks in front, then the last 25 bytes.
std::string rightAlignedIn25(const std::string& text);

}  // namespace veltrin
