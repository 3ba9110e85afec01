#pragma once
// The program directory and plain file tests. Paths stay UTF-16 here, so a
// folder named in any script works, GBK or not.
#include <string>

namespace veltrin::app {

// Directory of the running executable, without a trailing backslash.
std::wstring programDirectory();
// True for an existing file (not a folder).
bool fileExists(const std::wstring& path);

}  // namespace veltrin::app
