#include "tools/sha256.h"

#include "package/ed25519.h"

namespace veltrin::mubtool {

// The library's SHA-256, the same that the window shows for a loaded image.
std::string sha256Hex(const uint8_t* data, size_t size) { return veltrin::sha256Hex(data, size); }

}  // namespace veltrin::mubtool
