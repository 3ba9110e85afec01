/*
 * Returns the version text that the build defines as MUBTOOL_VERSION.
 */
#include "tools/tool_version.h"

namespace veltrin::mubtool {

const char* toolVersion() { return MUBTOOL_VERSION; }

}  // namespace veltrin::mubtool
