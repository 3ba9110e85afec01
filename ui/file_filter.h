#pragma once
// "description|pattern|..." as written in the program, turned into the
// open-file dialog's form: each piece ends with a zero, the list with two.
// Portable, so that the native tests check it.
#include <string>

namespace veltrin::ui {

inline std::string doubleZeroFilter(const std::string& barSeparated) {
  std::string filter = barSeparated;
  for (char& c : filter) {
    if (c == '|') c = '\0';
  }
  filter.push_back('\0');
  filter.push_back('\0');
  return filter;
}

}  // namespace veltrin::ui
