#pragma once
// mubtool's own version, as `mubtool --version`, every audit line and every
// JSON result name it: the project's version from the build.
namespace veltrin::mubtool {

const char* toolVersion();

}  // namespace veltrin::mubtool
