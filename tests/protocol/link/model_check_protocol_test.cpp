// The model-check command: caption toggle, controls around the run, the
// cancel byte after every check, the stop branch.
#include <gtest/gtest.h>

#include "link_rig.h"
#include "upgrade/run_control.h"

namespace veltrin {
namespace {

using namespace linktest;
using testsupport::machineWith;
namespace texts = link_texts;

// Every flag starts true, so if the watcher never fired, the later checks that the controls were
// disabled would fail rather than pass by default.
struct DuringRun {
  std::string caption;
  bool upgradeEnabled = true;
  bool openFileEnabled = true;
  bool baudListEnabled = true;
};

// Registers a host callback that runs once the "M" request has been written, which is mid-run, and
// copies the caption and three control states into `seen` by reference. The test reads `seen`
// after the command returns.
DuringRun watchDuringRun(SimRig& rig, DuringRun& seen) {
  rig.host.when([&rig] { return wrote(rig, toBytes("M")); },
                [&rig, &seen] {
                  seen.caption = rig.host.textOf(kModelCheckButton);
                  seen.upgradeEnabled = rig.host.isEnabled(kUpgradeButton);
                  seen.openFileEnabled = rig.host.isEnabled(kOpenFileButton);
                  seen.baudListEnabled = rig.host.isEnabled(kBaudRateList);
                });
  return seen;
}

TEST(ModelCheckProtocol, SuccessfulCheckFillsFieldsSendsCancelAndRestoresControls) {
  SimRig rig;
  DuringRun seen;
  watchDuringRun(rig, seen);
  modelCheckCommand(rig.session);

  EXPECT_EQ(seen.caption, kStop);
  EXPECT_FALSE(seen.upgradeEnabled);
  EXPECT_FALSE(seen.openFileEnabled);
  EXPECT_FALSE(seen.baudListEnabled);

  EXPECT_EQ(rig.host.textOf(kMachineProgramNumber), "JQ-2020A");
  EXPECT_EQ(rig.host.textOf(kMachineHardwareVersion), "主板V2.0");
  EXPECT_EQ(rig.host.textOf(kMachineSoftwareVersion), "1.05");
  EXPECT_EQ(rig.host.panelText(),
            std::string(texts::kConnecting) + texts::kReadingIdentity + texts::kIdentityRead);
  ASSERT_FALSE(rig.machine.receivedLog().empty());
  // The cancel byte 0x18 is the last byte both written and received, after the identity reads.
  EXPECT_EQ(rig.machine.receivedLog().back(), 0x18) << "the machine got the cancel byte last";
  EXPECT_EQ(lastWrite(rig), Bytes{0x18});

  EXPECT_EQ(rig.host.textOf(kModelCheckButton), kModelCheckIdle);
  EXPECT_TRUE(rig.host.isEnabled(kOpenFileButton));
  EXPECT_TRUE(rig.host.isEnabled(kBaudRateList));
  // Without a loaded package the upgrade button stays off after the run. The next test covers the
  // loaded case.
  EXPECT_FALSE(rig.host.isEnabled(kUpgradeButton)) << "no package loaded";
  EXPECT_EQ(rig.state.running, 0);
  EXPECT_FALSE(rig.bridge.isOpen());
  // Unlike connectAndIdentify on its own, the command closes the bridge itself, and Disconnect is
  // the final bridge call.
  EXPECT_EQ(rig.bridge.calls().back().fn, BridgeCall::Fn::Disconnect);

  // The model check leaves the progress bar, the clock and the focus alone.
  EXPECT_TRUE(rig.host.progressHistory().empty());
  EXPECT_TRUE(rig.host.clockRunning());
  EXPECT_FALSE(rig.host.focused().has_value());
}

TEST(ModelCheckProtocol, UpgradeButtonComesBackOnlyWithAPackage) {
  for (const bool loaded : {false, true}) {
    SimRig rig;
    if (loaded) rig.loadPackage(SimRig::matchingPackage(rig.machine.config(), 2));
    modelCheckCommand(rig.session);
    EXPECT_EQ(rig.host.isEnabled(kUpgradeButton), loaded);
  }
}

TEST(ModelCheckProtocol, FailedCheckStillSendsCancelAndRestores) {
  // A garbled checksum on the "F" reply fails the identification, which shows the failure panel
  // and one box. The cancel byte, caption and controls are still restored, and the upgrade button
  // comes back because a package is loaded.
  SimRig rig(machineWith({{"identityFault", "garbledChecksum"}, {"identityFaultOn", "F"}}));
  rig.loadPackage(SimRig::matchingPackage(rig.machine.config(), 2));
  modelCheckCommand(rig.session);
  EXPECT_EQ(rig.host.panelText(), texts::kIdentityFailedPanel);
  EXPECT_EQ(rig.host.boxes().size(), 1u);
  EXPECT_EQ(rig.machine.receivedLog().back(), 0x18);
  EXPECT_EQ(rig.host.textOf(kModelCheckButton), kModelCheckIdle);
  EXPECT_TRUE(rig.host.isEnabled(kUpgradeButton));
  EXPECT_FALSE(rig.bridge.isOpen());
}

TEST(ModelCheckProtocol, SecondClickStopsTheCheck) {
  // The machine stays silent to every probe, so the check keeps probing. A second call scheduled
  // at 3 s of virtual time plays the stop click, while the caption reads the stop text.
  SimRig rig(machineWith({{"handshakeFault", "silent"}, {"handshakeFaultOn", "probe"}}));
  rig.host.setText(kMessagePanel, "earlier lines");
  rig.host.at(3'000'000, [&] { modelCheckCommand(rig.session); });
  modelCheckCommand(rig.session);

  EXPECT_EQ(rig.host.panelText(), kModelCheckStopped) << "the stop text replaces everything";
  EXPECT_TRUE(rig.host.boxes().empty());
  EXPECT_EQ(rig.host.textOf(kModelCheckButton), kModelCheckIdle);
  EXPECT_TRUE(rig.host.isEnabled(kOpenFileButton));
  EXPECT_TRUE(rig.host.isEnabled(kBaudRateList));
  EXPECT_EQ(rig.state.running, 0);
  EXPECT_FALSE(rig.bridge.isOpen());
  // Finishing before 4 s of virtual time shows the stop ended the run within a second of the
  // click.
  EXPECT_LT(rig.clock.nowUs(), 4'000'000u);
  // The stop click sent the cancel byte while the bridge was still open.
  EXPECT_EQ(rig.machine.receivedLog().back(), 0x18);
}

TEST(ModelCheckProtocol, CheckWithoutADeviceFailsItsCancelWriteHarmlessly) {
  // The device is plugged in only at 100000 ms, so no device is present at any point in this test.
  SimRig rig(machineWith("plugInAtMs", "100000"));
  rig.host.at(500'000, [&] { modelCheckCommand(rig.session); });
  modelCheckCommand(rig.session);
  EXPECT_EQ(rig.host.panelText(), kModelCheckStopped);
  EXPECT_TRUE(rig.machine.receivedLog().empty());
  const auto writes = rig.bridge.callsOf(BridgeCall::Fn::Write);
  // Both cancel writes return an error result. Even so, the command finishes with the stop text
  // and the machine receives nothing.
  ASSERT_EQ(writes.size(), 2u) << "one cancel from the stop click, one from the ending check";
  for (const auto& w : writes) {
    EXPECT_EQ(w.data, Bytes{0x18});
    EXPECT_NE(w.result, kBridgeOk);
  }
}

}  // namespace
}  // namespace veltrin
