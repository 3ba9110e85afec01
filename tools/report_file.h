#pragma once
// Opens an audit log for reading by its UTF-8 path, one implementation per
// platform.
#include <cstdio>
#include <string>

namespace veltrin::mubtool {

// The open file, or null with errno set.
FILE* openLogForReading(const std::string& utf8Path);

}  // namespace veltrin::mubtool
