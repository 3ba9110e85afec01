#pragma once
// The window's trust policy: trusted-keys/ beside the program.
#include "package/open_package.h"

namespace veltrin::app {

const PackageTrustPolicy& packageTrustPolicy();

}  // namespace veltrin::app
