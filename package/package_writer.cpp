/*
 * Builds package files in the reverse order of the reader. The body is first sealed with its MD5
 * hex and compressed into one zlib stream. The stream is then prefixed with the magic and the
 * uncompressed content length, and the whole container is enciphered with RC4.
 */
#include "package/package_writer.h"

#include <zlib.h>

#include "package/hex.h"
#include "package/package_format.h"
#include "package/rc4.h"
#include "package/seal.h"

namespace veltrin {

Bytes compressContent(const Bytes& content) {
  // compressBound is the most output compress2 can produce, so the buffer never needs to grow;
  // compress2 then sets size to the actual length.
  uLongf size = compressBound(static_cast<uLong>(content.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, content.data(), static_cast<uLong>(content.size()), Z_DEFAULT_COMPRESSION) !=
      Z_OK) {
    // A zlib failure yields an empty vector, which writePackageBody still wraps in a header.
    return {};
  }
  out.resize(size);
  return out;
}

Bytes buildContainer(const Bytes& compressed, uint32_t statedLength) {
  Bytes out;
  out.reserve(kContainerHeaderSize + compressed.size());
  // The magic and the stated length are both written little-endian, lowest byte first.
  for (int n = 0; n < 4; ++n) out.push_back(static_cast<uint8_t>(kContainerMagic >> (8 * n)));
  for (int n = 0; n < 4; ++n) out.push_back(static_cast<uint8_t>(statedLength >> (8 * n)));
  out.insert(out.end(), compressed.begin(), compressed.end());
  return out;
}

Bytes writePackageBody(const Bytes& body, const std::string& key) {
  const Bytes content = sealBody(body);
  // The stated length is the sealed content's size before compression, that is, the body plus 32
  // bytes.
  Bytes container = buildContainer(compressContent(content), static_cast<uint32_t>(content.size()));
  return rc4(container, key);
}

Bytes writePackage(const PackageFields& fields, const std::string& key) {
  return writePackageBody(toBytes(joinFields(fields)), key);
}

PackageFields packageFields(const std::string& programNumber, const std::string& hardwareVersion,
                            const std::string& softwareVersion, const Bytes& image) {
  return {programNumber, hardwareVersion, softwareVersion, encodeHex(image)};
}

}  // namespace veltrin
