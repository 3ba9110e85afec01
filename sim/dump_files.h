#pragma once
// What a simulated machine leaves behind for a test to look at: the flashed
// image (binary) and the bytes it received (hex text).
#include <string>

#include "core/bytes.h"

namespace veltrin::sim {

// "0A 1B ..." with a line break after every 16 bytes.
std::string hexLines(const Bytes& bytes);
// Whole-file write; `path` is in the system's own file-name encoding. False
// when the file cannot be written.
bool writeBinaryFile(const std::string& path, const Bytes& bytes);

}  // namespace veltrin::sim
