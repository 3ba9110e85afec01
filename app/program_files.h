#pragma once
// The program directory and plain file tests, with GBK paths.
#include <string>

namespace veltrin::shell {

// Directory of the running executable, without a trailing backslash.
std::string programDirectory();
// True for an existing file (not a folder).
bool fileExists(const std::string& path);

}  // namespace veltrin::shell
