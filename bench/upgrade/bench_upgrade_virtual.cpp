// Runs whole upgrades of a 256 KiB image from the upgrade button, on the
// machine model in virtual time, and prints for each baud rate the run's own
// elapsed figure (the seconds of its completion line), the floor (wire time
// of the data frames, their one-byte replies and the end marker at 10 bits a
// byte, plus the model's configured delays) and their ratio.
//
//   bench_upgrade_virtual [image KiB] [flash delay us]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testsupport/sim_rig.h"
#include "upgrade/number_text.h"
#include "upgrade/run_control.h"
#include "upgrade/loader_codes.h"
#include "upgrade/run_limits.h"
#include "upgrade/upgrade_texts.h"

namespace {

using namespace veltrin;

struct Figures {
  bool completed = false;
  double elapsedSeconds = 0;  // the run's own figure
  double floorSeconds = 0;
  double virtualSeconds = 0;  // the whole command, connection included
};

// The seconds between "耗时:" and "秒" in the panel, as the user reads them.
double shownSeconds(const std::string& panel) {
  const std::string prefix = upgrade_texts::kCompletedPrefix;
  const size_t at = panel.find(prefix);
  if (at == std::string::npos) return -1;
  return leadingNumber(panel.substr(at + prefix.size()));
}

Figures runOnce(int baudIndex, size_t imageBytes, uint32_t flashDelayUs) {
  sim::MachineConfig machine = testsupport::defaultMachine();
  machine.flashWriteDelayUs = flashDelayUs;
  testsupport::SimRig rig(machine);
  rig.host.setBaudIndex(baudIndex);
  PackageRecord package = testsupport::SimRig::matchingPackage(machine, (imageBytes + 127) / 128);
  package.softwareVersion = "99";  // newer: no question
  rig.loadPackage(package);

  upgradeCommand(rig.session);

  Figures f;
  f.completed = rig.machine.upgradeFinished() && rig.machine.flashImage() == package.image;
  f.elapsedSeconds = shownSeconds(rig.host.panelText());
  const size_t blocks = package.image.size() / 128;
  const uint32_t baud = testsupport::kModeBaudRates[baudIndex];
  const double wireBytes = static_cast<double>(blocks) * (133 + 1) + 4;
  f.floorSeconds = wireBytes * 10.0 / baud + static_cast<double>(blocks) * flashDelayUs / 1e6;
  f.virtualSeconds = static_cast<double>(rig.clock.nowUs()) / 1e6;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t imageKiB = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
  const uint32_t flashDelayUs = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 0;
  std::printf("upgrade of %zu KiB in virtual time, flash delay %u us per block\n", imageKiB, flashDelayUs);
  std::printf("%8s  %12s  %12s  %7s  %14s  %s\n", "baud", "elapsed s", "floor s", "ratio", "whole cmd s",
              "flash equal");
  int failures = 0;
  for (int index : {1, 7}) {
    const Figures f = runOnce(index, imageKiB * 1024, flashDelayUs);
    std::printf("%8u  %12.3f  %12.3f  %7.4f  %14.3f  %s\n", testsupport::kModeBaudRates[index],
                f.elapsedSeconds, f.floorSeconds, f.elapsedSeconds / f.floorSeconds, f.virtualSeconds,
                f.completed ? "yes" : "NO");
    if (!f.completed) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
