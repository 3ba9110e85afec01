/*
 * Trims ASCII blanks from text and compares texts ignoring ASCII case, leaving every other byte
 * unchanged and compared exactly.
 */
#include "bridge/text_util.h"

namespace veltrin::bridge {

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string trimBlanks(const std::string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && isBlank(text[first])) ++first;
  while (last > first && isBlank(text[last - 1])) --last;
  // An empty or all-blank text gives an empty string, since first meets last.
  return text.substr(first, last - first);
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  // Different lengths can never match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace veltrin::bridge
