// A stop (the upgrade command again, or F8) inside each kind of wait: the run
// ends without completion, count or beep, and the bridge is disconnected.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "upgrade/run_control.h"
#include "upgrade_fixture.h"

namespace veltrin::upgrade_test {
namespace {

using namespace upgrade_texts;

// One stop scenario: the machine settings, the predicate that fires the stop, and what the run
// must have sent and shown by the time it has ended.
struct StopCase {
  const char* name;
  // Key/value settings passed to testsupport::machineWith to build the machine model; an empty
  // list takes its defaults.
  std::vector<std::pair<std::string, std::string>> machine;
  // Polled through the host's when hook; the first time it is true, the test issues the stop.
  std::function<bool(const SimRig&)> stopWhen;
  // Whether the start block reached the bridge; it also sets the expected beep count (1 or 0)
  // passed on by expectIdleAfterStop.
  bool startRequestSent;
  size_t dataFrames;
  // The panel's text at the end: a stop in the identity exchange takes effect
  // at the top of the block loop, after the run has announced the transfer.
  std::string panel;
  uint64_t endsWithinUs;    // how soon after the stop the run has ended
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

// The identity-exchange and start-signal cases may take up to 2.1 s of virtual time to end after
// the stop, the others 0.1 s; DuringReplyWait stops once three data frames are written, so exactly
// three are expected.
const StopCase kStopCases[] = {
    {"DuringConnection", {{"silent", "1"}}, [](const SimRig& r) { return r.clock.nowUs() >= 1000000; }, false,
     0, kUpgradeStopped, 100000},
    {"DuringIdentityExchange", {}, [](const SimRig& r) { return r.machine.loaderIdentity('M').has_value(); },
     true, 0, std::string(kUpgradeStopped) + kUpdating, 2100000},
    {"DuringStartSignalWait", {{"noStartSignal", "1"}},
     [](const SimRig& r) { return r.machine.loaderIdentity('F').has_value(); }, true, 0,
     std::string(kUpgradeStopped) + kUpdating, 2100000},
    {"DuringReplyWait", {{"flashWriteDelayUs", "300000"}},
     [](const SimRig& r) { return dataFramesWritten(r).size() == 3; }, true, 3,
     kUpgradeStopped, 100000},
};

class UpgradeStops : public ::testing::TestWithParam<StopCase> {};

// Checks shared by both stop tests; connectionBeeps is passed through to expectNotCompleted.
void expectIdleAfterStop(const SimRig& rig, size_t connectionBeeps) {
  EXPECT_EQ(rig.state.running, 0);
  EXPECT_EQ(rig.host.textOf(kUpgradeButton), kUpgradeIdleCaption);
  // Streaming the id names the control that stayed disabled.
  for (ControlId id : {kOpenFileButton, kBaudRateList, kModelCheckButton, kUpgradeButton})
    EXPECT_TRUE(rig.host.isEnabled(id)) << id;
  EXPECT_EQ(rig.host.focused(), kUpgradeButton);
  EXPECT_FALSE(rig.host.isVisible(kProgressBar));
  EXPECT_FALSE(rig.host.isVisible(kPercentLabel));
  EXPECT_TRUE(rig.host.clockRunning());
  EXPECT_FALSE(rig.bridge.isOpen());
  EXPECT_TRUE(rig.host.boxes().empty());
  expectNotCompleted(rig, connectionBeeps);
}

TEST_P(UpgradeStops, EndsTheRunWithoutCompletion) {
  const StopCase& c = GetParam();
  SimRig rig(testsupport::machineWith(c.machine));
  const PackageRecord package = newerPackage(rig.machine.config(), 16 * 128);
  rig.loadPackage(package);
  // Stays 0 unless the stop fires, so the ASSERT_GT below proves the predicate was reached.
  uint64_t stoppedAt = 0;
  // While a run is active, a second upgradeCommand acts as the stop; the action also records its
  // virtual time.
  rig.host.when([&] { return c.stopWhen(rig); },
                [&] {
                  stoppedAt = rig.clock.nowUs();
                  upgradeCommand(rig.session);
                });

  // The checks below run after this call has returned, with the run ended.
  upgradeCommand(rig.session);

  ASSERT_GT(stoppedAt, 0u);
  EXPECT_FALSE(rig.host.limitHit());
  // Measured in virtual microseconds from the moment of the stop.
  EXPECT_LT(rig.clock.nowUs() - stoppedAt, c.endsWithinUs);
  EXPECT_EQ(wrote(rig, kStartBlock), c.startRequestSent);
  EXPECT_EQ(dataFramesWritten(rig).size(), c.dataFrames);
  EXPECT_FALSE(wrote(rig, kEndMarkerBlock));
  EXPECT_EQ(rig.host.panelText(), c.panel);
  expectIdleAfterStop(rig, c.startRequestSent ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpgradeStops, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The stop comes after two data frames, while the upgrade button is disabled, so F8 is used
// instead of the button.
TEST(UpgradeStopsByF8, F8IsTheWayToStopATransferWhoseButtonIsDisabled) {
  SimRig rig;
  const PackageRecord package = newerPackage(rig.machine.config(), 16 * 128);
  rig.loadPackage(package);
  bool buttonWasDisabled = false;
  rig.host.when([&] { return dataFramesWritten(rig).size() == 2; },
                [&] {
                  // Read at the moment of the stop, not after the run has reset the controls.
                  buttonWasDisabled = !rig.host.isEnabled(kUpgradeButton);
                  f8Command(rig.session);
                });

  upgradeCommand(rig.session);

  EXPECT_TRUE(buttonWasDisabled);
  EXPECT_EQ(rig.host.bringToFrontCount(), 1);
  // At most one frame beyond the two seen at the stop may go out.
  EXPECT_LE(dataFramesWritten(rig).size(), 3u);
  EXPECT_EQ(rig.host.panelReplacements().back(), kUpgradeStopped);
  expectIdleAfterStop(rig, 1);
}

}  // namespace
}  // namespace veltrin::upgrade_test
