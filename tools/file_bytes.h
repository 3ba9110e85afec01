#pragma once
// Whole-file read and write by UTF-8 path.
#include <string>

#include "core/bytes.h"

namespace veltrin::mubtool {

// False on failure, with errno holding the system's reason.
bool readFileBytes(const std::string& utf8Path, Bytes& out);
bool writeFileBytes(const std::string& utf8Path, const Bytes& bytes);
// "cannot read PATH: REASON" from errno, after a failed call above.
std::string fileFailure(const char* verb, const std::string& utf8Path);

}  // namespace veltrin::mubtool
