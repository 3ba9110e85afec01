#pragma once
// Why a package file was not loaded, as mubtool says it, and the exit code
// that goes with it.
#include "package/package_reader.h"
#include "tools/exit_codes.h"

namespace veltrin::mubtool {

struct LoadFailure {
  LoadOutcome outcome;
  int exitCode;
  const char* text;  // after "mubtool: PATH: "
};

inline constexpr LoadFailure kLoadFailures[] = {
    {LoadOutcome::kIllegalOrDamaged, kExitIllegalOrDamaged, "illegal or damaged package (unpack or seal test failed)"},
    {LoadOutcome::kFormatError, kExitFormatError, "format error (a field or the image is missing or empty)"},
};

}  // namespace veltrin::mubtool
