#include "package/package_key.h"

namespace veltrin {
namespace {
// "青石仪表&307264@钥匙" in GBK: four double-byte characters, "&", six digits,
// "@", two double-byte characters: 20 bytes. Spelled as bytes, so that every
// build deciphers the same packages whatever its literal encoding (the clang
// fuzz build keeps UTF-8 literals).
constexpr char kPackageKey[] = "\xc7\xe0\xca\xaf\xd2\xc7\xb1\xed&307264@\xd4\xbf\xb3\xd7";
static_assert(sizeof(kPackageKey) - 1 == 20, "the package key is 20 bytes");
}  // namespace

std::string packageKey() { return std::string(kPackageKey, sizeof(kPackageKey) - 1); }

}  // namespace veltrin
