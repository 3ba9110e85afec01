#pragma once
// MD5 message digest (RFC 1321).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace veltrin {

using Md5Digest = std::array<uint8_t, 16>;

Md5Digest md5(const uint8_t* data, size_t size);
// The digest as 32 lower-case hexadecimal characters.
std::string md5Hex(const uint8_t* data, size_t size);

}  // namespace veltrin
