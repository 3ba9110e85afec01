/*
 * Checks in a fixed order: the upgrade-tool program number skips all checks, the hardware must
 * match, and the production marker then skips the model and version checks.
 */
#include "upgrade/package_checks.h"

#include "upgrade/number_text.h"
#include "upgrade/run_limits.h"
#include "upgrade/upgrade_texts.h"

namespace veltrin {

PackageVerdict judgePackage(const MachineTexts& machine, const PackageRecord& package, bool productionMarked) {
  if (machine.programNumber == upgrade_texts::kUpgradeToolProgram) return PackageVerdict::Fits;
  if (machine.hardwareVersion != package.hardwareVersion) return PackageVerdict::HardwareMismatch;
  if (productionMarked) return PackageVerdict::Fits;
  if (machine.programNumber != package.programNumber) return PackageVerdict::ModelMismatch;
  if (machine.softwareVersion == package.softwareVersion) return PackageVerdict::SameVersion;
  // Machine minus package leading numbers: a machine at 3.2 with a package at 3.1 gives 0.1, which
  // is past the threshold, so the verdict is OlderVersion.
  const double newer = leadingNumber(machine.softwareVersion) - leadingNumber(package.softwareVersion);
  if (newer > upgrade_limits::kOlderVersionThreshold) return PackageVerdict::OlderVersion;
  return PackageVerdict::Fits;
}

}  // namespace veltrin
