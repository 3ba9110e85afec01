// The deciphered container (header and zlib stream): unpacking stays within
// the content bound and the reader's outcome follows from the content.
#include <string>

#include "fuzz_target.h"
#include "package/package_format.h"
#include "package/package_key.h"
#include "package/package_reader.h"
#include "package/rc4.h"
#include "package/seal.h"
#include "package/unpack.h"

using namespace veltrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The key is built once per process and reused for every input.
  static const std::string key = packageKey();
  const Bytes container(data, data + size);
  // unpack reads the raw input as an already deciphered container, while loadPackage gets it
  // enciphered under the same key. RC4 deciphers what it enciphers, so both see the same container
  // bytes.
  const Bytes content = unpack(container);
  fuzz::require(content.size() <= kMaxContentSize, "content within its bound");

  const LoadResult result = loadPackage(rc4(container, key), key);
  const bool sealed = testSeal(content).passed;
  // When the unpacked content fails the seal test, the reader must refuse the package, whatever
  // else it holds.
  if (!sealed) {
    fuzz::require(result.outcome == LoadOutcome::kIllegalOrDamaged, "no seal, no package");
    return 0;
  }
  if (result.outcome == LoadOutcome::kLoaded) {
    fuzz::require(!result.record.image.empty() && result.record.image.size() <= kMaxImageSize,
                  "image within its bound");
    // The image comes from hex text inside the content, so it can be at most half the content's
    // size.
    fuzz::require(result.record.image.size() <= content.size() / 2, "two characters per image byte");
  }
  return 0;
}
