/*
 * Formats a date and time to the minute as text, and right-aligns any text in a 25-byte field by
 * padding it in front and keeping its tail.
 */
#include "app/clock_text.h"

#include <cstdio>

namespace veltrin {

namespace {
constexpr size_t kClockWidth = 25;
constexpr size_t kLeadingBlanks = 16;
}  // namespace

std::string clockText(const LocalMinute& when) {
  char text[96];
  // snprintf cuts the text at the buffer's size rather than writing past it.
  std::snprintf(text, sizeof(text), "%d年%d月%d日%d时%d分", when.year, when.month, when.day, when.hour, when.minute);
  return text;
}

std::string rightAlignedIn25(const std::string& text) {
  const std::string padded = std::string(kLeadingBlanks, ' ') + text;
  // A 19-byte text becomes 35 bytes when padded and keeps its last 25: six blanks, then the text.
  // A longer text loses its front.
  return padded.size() <= kClockWidth ? padded : padded.substr(padded.size() - kClockWidth);
}

}  // namespace veltrin
