// The upgrade and F8 commands: the package condition, the controls around a
// run, and a whole upgrade from the button.
#include <gtest/gtest.h>

#include "upgrade/run_control.h"
#include "upgrade_fixture.h"

namespace veltrin::upgrade_test {
namespace {

using namespace upgrade_texts;

// Each command is tried on a fresh rig with no package loaded. Neither command calls the bridge,
// raises the window, writes to the panel, moves focus or sets the running flag, and the upgrade
// button stays disabled with its idle caption.
TEST(UpgradeCommand, WithoutAPackageNothingHappensAtAll) {
  for (void (*command)(Session&) : {&upgradeCommand, &f8Command}) {
    SimRig rig;
    command(rig.session);
    EXPECT_TRUE(rig.bridge.calls().empty());
    EXPECT_EQ(rig.host.bringToFrontCount(), 0);
    EXPECT_TRUE(rig.host.panelLog().empty());
    EXPECT_EQ(rig.host.textOf(kUpgradeButton), kUpgradeIdleCaption);
    EXPECT_FALSE(rig.host.isEnabled(kUpgradeButton));
    EXPECT_EQ(rig.host.focused(), std::nullopt);
    EXPECT_EQ(rig.state.running, 0);
  }
}

// The states the controls pass through in one upgrade from the button.
TEST(UpgradeCommand, WholeUpgradeFromTheButton) {
  for (void (*command)(Session&) : {&upgradeCommand, &f8Command}) {
    SimRig rig;
    // 10 * 128 is 1280 bytes, so the transfer has ten whole 128-byte blocks and no 0xFF padding.
    const PackageRecord package = newerPackage(rig.machine.config(), 10 * 128);
    rig.loadPackage(package);
    bool connecting = false;
    bool transferring = false;
    // This snapshot is taken once the bridge has seen a Connect call. While connecting, the
    // upgrade button already reads the stop caption and stays enabled, while the model-check
    // button is disabled.
    rig.host.when([&] { return rig.bridge.countCalls(BridgeCall::Fn::Connect) > 0; },
                  [&] {
                    connecting = rig.state.running == 1 && rig.host.textOf(kUpgradeButton) == kStopCaption &&
                                 rig.host.isEnabled(kUpgradeButton) && !rig.host.isEnabled(kModelCheckButton);
                  });
    // Once the first 133-byte data frame has been written, the upgrade button is disabled too. Its
    // caption still reads the stop caption.
    rig.host.when([&] { return !dataFramesWritten(rig).empty(); },
                  [&] {
                    transferring = !rig.host.isEnabled(kUpgradeButton) &&
                                   !rig.host.isEnabled(kModelCheckButton) &&
                                   rig.host.textOf(kUpgradeButton) == kStopCaption;
                  });

    command(rig.session);

    EXPECT_TRUE(connecting);
    EXPECT_TRUE(transferring);
    // Only F8 brings the window to the front, and it does so exactly once per run.
    EXPECT_EQ(rig.host.bringToFrontCount(), command == &f8Command ? 1 : 0);
    expectCompleted(rig, package);
    // The single completed run raises the counter field from 0 to 1.
    EXPECT_EQ(rig.host.textOf(kCounterField), "1");
    EXPECT_EQ(rig.host.beeps().size(), 2u);  // connection, then completion
    EXPECT_EQ(rig.state.running, 0);
    EXPECT_EQ(rig.host.textOf(kUpgradeButton), kUpgradeIdleCaption);
    // After the run, all four controls are enabled again. Streaming the id names whichever one
    // failed.
    for (ControlId id : {kOpenFileButton, kBaudRateList, kModelCheckButton, kUpgradeButton})
      EXPECT_TRUE(rig.host.isEnabled(id)) << id;
    // Focus goes back to the upgrade button, the progress bar is hidden, the clock runs again and
    // the bridge is closed.
    EXPECT_EQ(rig.host.focused(), kUpgradeButton);
    EXPECT_FALSE(rig.host.isVisible(kProgressBar));
    EXPECT_TRUE(rig.host.clockRunning());
    EXPECT_FALSE(rig.bridge.isOpen());
  }
}

TEST(UpgradeCommand, FailedIdentificationNeverStartsTheRun) {
  // This machine's identity reply is faulty, so the start block 0x5E is never written and the
  // machine never enters its loader.
  SimRig rig(testsupport::machineWith("identityFault", "firstByte02"));
  rig.loadPackage(newerPackage(rig.machine.config(), 4 * 128));
  upgradeCommand(rig.session);
  EXPECT_FALSE(wrote(rig, kStartBlock));
  EXPECT_FALSE(rig.machine.inLoader());
  EXPECT_EQ(rig.host.textOf(kUpgradeButton), kUpgradeIdleCaption);
  // Unlike the no-package case, the button ends enabled here, because a package is still loaded.
  EXPECT_TRUE(rig.host.isEnabled(kUpgradeButton));
  EXPECT_FALSE(rig.bridge.isOpen());
  EXPECT_EQ(rig.state.running, 0);
}

TEST(UpgradeCommand, RefusedRunStillRestoresTheControls) {
  sim::MachineConfig machine = testsupport::defaultMachine();
  SimRig rig(machine);
  PackageRecord package = newerPackage(machine, 4 * 128);
  package.hardwareVersion = "other";
  rig.loadPackage(package);
  upgradeCommand(rig.session);
  EXPECT_EQ(rig.host.panelText(), kHardwareMismatch);
  EXPECT_TRUE(wrote(rig, kCancelBlock));
  EXPECT_EQ(rig.host.textOf(kUpgradeButton), kUpgradeIdleCaption);
  EXPECT_TRUE(rig.host.isEnabled(kModelCheckButton));
  EXPECT_FALSE(rig.bridge.isOpen());
}

// A second upgrade right after the first: the caption and flag left by the
// first run start the second normally.
TEST(UpgradeCommand, RunsAgainAfterACompletedUpgrade) {
  SimRig rig;
  const PackageRecord package = newerPackage(rig.machine.config(), 3 * 128);
  rig.loadPackage(package);
  upgradeCommand(rig.session);
  upgradeCommand(rig.session);
  // Each completed run raises the counter by one, so two runs leave "2".
  EXPECT_EQ(rig.host.textOf(kCounterField), "2");
  expectCompleted(rig, package);
}

// F8 pressed while a model check connects: the check goes on alone and ends
// normally; no upgrade starts on its line.
TEST(UpgradeCommand, F8DuringAModelCheckIsIgnored) {
  SimRig rig;
  rig.loadPackage(newerPackage(rig.machine.config(), 2 * 128));
  bool pressed = false;
  // F8 is pressed from inside the model check's connect. It neither raises the window nor writes
  // the start block, and the check still reads the machine's software version.
  rig.host.when([&] { return rig.bridge.countCalls(BridgeCall::Fn::Connect) > 0; },
                [&] {
                  pressed = true;
                  f8Command(rig.session);
                });

  modelCheckCommand(rig.session);

  EXPECT_TRUE(pressed);
  EXPECT_EQ(rig.host.bringToFrontCount(), 0);
  EXPECT_FALSE(wrote(rig, kStartBlock));
  EXPECT_FALSE(rig.machine.inLoader());
  EXPECT_EQ(rig.host.textOf(kMachineSoftwareVersion), rig.machine.config().softwareVersion);
  EXPECT_EQ(rig.host.textOf(kUpgradeButton), kUpgradeIdleCaption);
  EXPECT_EQ(rig.host.textOf(kModelCheckButton), kModelCheckIdleCaption);
  EXPECT_TRUE(rig.host.isEnabled(kUpgradeButton));
  EXPECT_FALSE(rig.bridge.isOpen());
}

}  // namespace
}  // namespace veltrin::upgrade_test
