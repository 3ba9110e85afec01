#pragma once
// SHA-256 (FIPS 180-4), for the image digest that mubtool prints (libgcrypt).
#include <cstddef>
#include <cstdint>
#include <string>

namespace veltrin::mubtool {

// 64 lower-case hexadecimal characters.
std::string sha256Hex(const uint8_t* data, size_t size);

}  // namespace veltrin::mubtool
