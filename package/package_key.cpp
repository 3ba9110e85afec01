#include "package/package_key.h"

namespace veltrin {
namespace {
// GBK (narrow literals are GBK): four double-byte characters, "&", six digits,
// "@", two double-byte characters: 20 bytes.
constexpr char kPackageKey[] = "青石仪表&307264@钥匙";
constexpr char kCompanyCode[] = "QMRX";
static_assert(sizeof(kPackageKey) - 1 == 20, "the package key is 20 bytes");
}  // namespace

std::string setUpPackageKey(std::string& companyCode) {
  companyCode = kCompanyCode;
  return std::string(kPackageKey, sizeof(kPackageKey) - 1);
}

}  // namespace veltrin
