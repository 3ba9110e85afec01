/*
 * Loads a package file's bytes into a PackageRecord. The bytes are deciphered in place with RC4,
 * then unpacked, and the MD5 seal at the end of the content is tested; the four field values are
 * then taken from the body that comes before the seal. Any failure before the fields are read
 * leaves the default kIllegalOrDamaged outcome. A sealed body with an empty identity field, or
 * with an image shorter than two hex characters, gives kFormatError. loadPackage wraps the work so
 * that a failed allocation also returns the default result.
 */
#include "package/package_reader.h"

#include <new>
#include <string_view>
#include <utility>

#include "package/fields.h"
#include "package/hex.h"
#include "package/package_format.h"
#include "package/rc4.h"
#include "package/seal.h"
#include "package/unpack.h"

namespace veltrin {
namespace {
// Two characters make one image byte; an image of no bytes cannot be sent.
constexpr size_t kMinImageHexLength = 2;
}  // namespace

// For a 200-byte text and a limit of 128, substr(72) keeps bytes 72 to 199; a text of 128 bytes or
// fewer is returned whole.
std::string lastBytes(const std::string& text, size_t limit) {
  return text.size() <= limit ? text : text.substr(text.size() - limit);
}

namespace {

LoadResult loadWithinBounds(Bytes fileBytes, const std::string& key) {
  LoadResult result;
  // The size is tested before deciphering, so an oversized file costs no further work and keeps
  // the default kIllegalOrDamaged outcome.
  if (fileBytes.size() > kMaxPackageFileSize) return result;
  rc4InPlace(fileBytes.data(), fileBytes.size(), key);
  const Bytes content = unpack(fileBytes);
  // Swapping with an empty vector releases the container's storage before the fields and the image
  // are built, which lowers peak memory.
  Bytes().swap(fileBytes);  // the container is no longer needed
  if (content.empty()) return result;
  const SealResult seal = testSeal(content);
  if (!seal.passed) return result;

  // The body excludes the 32 seal bytes, so fields are read only from the part the seal covers.
  const std::string_view body(reinterpret_cast<const char*>(content.data()), seal.bodySize);
  const FieldValues fields = extractFieldValues(body);
  const FieldValue& programNumber = fields.values[0];
  const FieldValue& hardwareVersion = fields.values[1];
  const FieldValue& softwareVersion = fields.values[2];
  const FieldValue& imageHex = fields.values[3];
  if (programNumber.size() == 0 || hardwareVersion.size() == 0 || softwareVersion.size() == 0 ||
      imageHex.size() < kMinImageHexLength) {
    result.outcome = LoadOutcome::kFormatError;
    return result;
  }
  // Too much hex counts as damaged, not as a format error; the integer division counts 3
  // characters as one byte.
  if (imageHex.size() / 2 > kMaxImageSize) return result;
  result.record.programNumber = lastBytes(programNumber.text(), kIdentityTextLimit);
  result.record.hardwareVersion = lastBytes(hardwareVersion.text(), kIdentityTextLimit);
  result.record.softwareVersion = lastBytes(softwareVersion.text(), kIdentityTextLimit);
  // The image text is decoded where it lies unless key removal split it.
  const std::optional<std::string_view> imageInPlace = imageHex.inPlace();
  result.record.image = imageInPlace ? decodeHex(*imageInPlace) : decodeHex(imageHex.text());
  result.outcome = LoadOutcome::kLoaded;
  return result;
}

}  // namespace

LoadResult loadPackage(Bytes fileBytes, const std::string& key) {
  try {
    return loadWithinBounds(std::move(fileBytes), key);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace veltrin
