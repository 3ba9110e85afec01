/*
 * Opens the log in binary mode, passing the path's UTF-8 bytes unchanged.
 */
#include "tools/report_file.h"

namespace veltrin::mubtool {

FILE* openLogForReading(const std::string& utf8Path) { return std::fopen(utf8Path.c_str(), "rb"); }

}  // namespace veltrin::mubtool
