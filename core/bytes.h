#pragma once
// A length-counted byte block (may hold zero bytes): frames, images, file contents.
#include <cstdint>
#include <string>
#include <vector>

namespace veltrin {

using Bytes = std::vector<uint8_t>;

inline Bytes toBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Text up to the first zero byte (machine replies and seals are read this way).
inline std::string textUpToZero(const uint8_t* data, size_t size) {
  size_t n = 0;
  while (n < size && data[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(data), n);
}
inline std::string textUpToZero(const Bytes& bytes) { return textUpToZero(bytes.data(), bytes.size()); }

}  // namespace veltrin
