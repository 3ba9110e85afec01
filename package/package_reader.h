#pragma once
// Loading a package file's bytes: decipher, unpack, seal test, fields, image.
#include <cstdint>
#include <string>

#include "core/bytes.h"
#include "core/program_state.h"

namespace veltrin {

enum class LoadOutcome : int32_t {
  kLoaded = 0,
  kIllegalOrDamaged = 1,  // unpack failed, content under 32 bytes, or seal mismatch
  kFormatError = 2,       // sealed, but a field is empty (or the image is)
};

struct LoadResult {
  LoadOutcome outcome = LoadOutcome::kIllegalOrDamaged;
  // Identity texts (last 128 bytes) and image; filled only when loaded. The
  // file path is the caller's to set.
  PackageRecord record;
};

// Takes the file bytes by value and deciphers them in place: hand them over
// with std::move when the caller has no further use for them. Memory stays
// within a small multiple of the bounds of package_format.h; a file past them,
// or an allocation that fails, gives kIllegalOrDamaged.
LoadResult loadPackage(Bytes fileBytes, const std::string& key);

// The last `limit` bytes of `text` (all of it when shorter).
std::string lastBytes(const std::string& text, size_t limit);

}  // namespace veltrin
