#pragma once
// Whole-file read and write by UTF-8 path.
#include <string>

#include "core/bytes.h"

namespace veltrin::mubtool {

bool readFileBytes(const std::string& utf8Path, Bytes& out);
bool writeFileBytes(const std::string& utf8Path, const Bytes& bytes);

}  // namespace veltrin::mubtool
