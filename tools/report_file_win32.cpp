/*
 * Converts the UTF-8 path to a wide string and opens that in binary mode; a path that fails to
 * convert gives null.
 */
#include "tools/report_file.h"

#include "core/win32/wide_text.h"

namespace veltrin::mubtool {

FILE* openLogForReading(const std::string& utf8Path) {
  const auto wide = toWide(utf8Path, kUtf8CodePage);
  if (!wide) return nullptr;
  return _wfopen(wide->c_str(), L"rb");
}

}  // namespace veltrin::mubtool
