#pragma once
// Small ASCII helpers for settings text (GBK bytes pass through untouched).
#include <string>

namespace veltrin::bridge {

// Drops spaces, tabs and CR at both ends.
std::string trimBlanks(const std::string& text);
// Compares ASCII letters without case; other bytes must be equal.
bool equalsIgnoringCase(const std::string& a, const std::string& b);

}  // namespace veltrin::bridge
