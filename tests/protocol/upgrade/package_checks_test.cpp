// The verdict on a package for a machine, which the run acts on and
// mubtool's check and --skip-current read: the order of the checks and the
// window's version comparison.
#include <gtest/gtest.h>

#include "upgrade/package_checks.h"

namespace veltrin {
namespace {

TEST(PackageVerdict, ChecksInTheRunsOrder) {
  PackageRecord package;
  package.programNumber = "VT2000";
  package.hardwareVersion = "H1.0";
  package.softwareVersion = "2.0";
  const struct {
    MachineTexts machine;
    bool marked;
    PackageVerdict expected;
  } cases[] = {
      {{"VT2000", "H1.0", "1.0"}, false, PackageVerdict::Fits},
      {{"VT2000", "H1.0", "2.0"}, false, PackageVerdict::SameVersion},
      {{"VT2000", "H1.0", "2.5"}, false, PackageVerdict::OlderVersion},
      {{"VT2000", "H1.0", "3.0-rc"}, false, PackageVerdict::OlderVersion},  // the leading number counts
      {{"VT2000", "H1.0", "V3"}, false, PackageVerdict::Fits},          // no leading number: 0
      {{"VT2000", "H1.0", "2.0.1"}, false, PackageVerdict::Fits},       // 2.0 by its leading number, not equal text
      {{"VT3000", "H1.0", "2.0"}, false, PackageVerdict::ModelMismatch},  // model before version
      {{"VT3000", "H2.0", "2.0"}, false, PackageVerdict::HardwareMismatch},  // hardware first
      {{"VT3000", "H1.0", "2.0"}, true, PackageVerdict::Fits},          // the production marker
      {{"VT2000", "H2.0", "1.0"}, true, PackageVerdict::HardwareMismatch},
      {{"UpTool", "H9", "9.9"}, false, PackageVerdict::Fits},          // the upgrade tool's own program
  };
  for (const auto& c : cases) {
    EXPECT_EQ(judgePackage(c.machine, package, c.marked), c.expected)
        << c.machine.programNumber << " " << c.machine.hardwareVersion << " " << c.machine.softwareVersion
        << (c.marked ? " marked" : "");
  }
}

}  // namespace
}  // namespace veltrin
