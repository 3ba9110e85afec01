#pragma once
// The writer's side: body from fields, seal, compress, header, encipher.
// Each layer is its own step so that damaged packages can be made on purpose.
#include <cstdint>
#include <string>

#include "core/bytes.h"
#include "package/fields.h"

namespace veltrin {

// One zlib stream (window bits 15) of `content`.
Bytes compressContent(const Bytes& content);
// Magic, stated length, compressed data.
Bytes buildContainer(const Bytes& compressed, uint32_t statedLength);
// The enciphered file of a sealed body.
Bytes writePackageBody(const Bytes& body, const std::string& key);
// The file of a package with these fields (each on a line of its own).
Bytes writePackage(const PackageFields& fields, const std::string& key);
// Fields of a package with these identity texts and image.
PackageFields packageFields(const std::string& programNumber, const std::string& hardwareVersion,
                            const std::string& softwareVersion, const Bytes& image);

}  // namespace veltrin
