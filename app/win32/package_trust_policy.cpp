/*
 * One trust policy serves every package open: built on first call, it names the keys folder beside
 * the executable and converts path text through ui::widePath.
 */
#include "app/win32/package_trust_policy.h"

#include "app/win32/program_files.h"
#include "package/trusted_keys.h"
#include "ui/wide_path.h"

namespace veltrin::app {

const PackageTrustPolicy& packageTrustPolicy() {
  static const PackageTrustPolicy policy{
      std::filesystem::path(programDirectory()) / kTrustedKeysFolderName,
      [](const std::string& path) { return std::filesystem::path(ui::widePath(path)); }};
  return policy;
}

}  // namespace veltrin::app
