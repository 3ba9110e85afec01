// Faults of the engine itself: a stop just after completion, NAKs that come
// late, a machine that never stops asking for its identity, and a stop
// while the handshake reads a chattering line to its end.
#include <gtest/gtest.h>

#include <string>

#include "link/connect.h"
#include "upgrade/run_control.h"
#include "upgrade/upgrade_run.h"
#include "upgrade_fixture.h"

namespace veltrin::upgrade_test {
namespace {

using namespace upgrade_texts;
using upgrade_limits::kIdentityExchangeLimitMs;

// A stop in the half-second before the beep: the machine has the image and
// the counter was raised, so the run stays completed.
TEST(UpgradeEngineFaults, AStopAfterCompletionKeepsTheCompletion) {
  SimRig rig;
  const PackageRecord package = newerPackage(rig.machine.config(), 4 * 128);
  rig.loadPackage(package);
  rig.host.when([&rig] { return rig.host.panelText().find(kCompletedPrefix) != std::string::npos; },
                [&rig] { upgradeCommand(rig.session); });
  upgradeCommand(rig.session);
  expectCompleted(rig, package);
  EXPECT_EQ(rig.host.textOf(kCounterField), "1");
  for (const std::string& replaced : rig.host.panelReplacements()) EXPECT_NE(replaced, kUpgradeStopped);
  EXPECT_EQ(rig.host.textOf(kUpgradeButton), kUpgradeIdleCaption);
  EXPECT_FALSE(rig.bridge.isOpen());
}

// A machine that answers every frame after 1.5 s: each frame has its own
// four-second window, so three NAKs in a row stay within the NAK limits.
TEST(UpgradeEngineFaults, LateNaksShareNoCounterWithTheWait) {
  struct Case {
    int naks;
    RunOutcome outcome;
  };
  for (const Case c : {Case{3, RunOutcome::Completed}, Case{4, RunOutcome::CommunicationFailed}}) {
    SimRig rig(testsupport::machineWith({{"flashWriteDelayUs", "1500000"},
                                         {"blockFault", "nak"},
                                         {"blockFaultAt", "2"},
                                         {"blockFaultAttempts", std::to_string(c.naks)}}));
    const PackageRecord package = newerPackage(rig.machine.config(), 4 * 128);
    rig.loadPackage(package);
    bringOnLine(rig);
    const RunReport report = runUpgrade(rig.session, package);
    EXPECT_EQ(report.outcome, c.outcome) << c.naks << " NAKs";
    if (c.outcome == RunOutcome::Completed) {
      EXPECT_EQ(report.framesResent, c.naks);
      expectCompleted(rig, package);
    } else {
      EXPECT_EQ(rig.host.panelText(), kCommunicationFailed);
      expectNotCompleted(rig);
    }
  }
}

// Between the bridge and a machine whose loader asks for 'M' once a second
// for ever (the frames it gets never satisfy it).
class AskingForEver {
 public:
  AskingForEver(const BridgeApi& inner, testsupport::VirtualClock& clock) : inner_(inner), clock_(clock) {
    current_ = this;
    api_ = inner;
    api_.readData = &AskingForEver::readData;
  }
  ~AskingForEver() { current_ = nullptr; }
  const BridgeApi& api() const { return api_; }

 private:
  static uint32_t readData(BridgeDescriptor* d, uint8_t* buffer, int32_t count, int32_t* received) {
    AskingForEver& self = *current_;
    if (count > 0 && self.clock_.nowUs() >= self.nextAskUs_) {
      self.nextAskUs_ = self.clock_.nowUs() + 1'000'000;
      buffer[0] = 'M';
      if (received) *received = 1;
      return kBridgeOk;
    }
    return self.inner_.readData(d, buffer, count, received);
  }

  static inline AskingForEver* current_ = nullptr;
  const BridgeApi& inner_;
  testsupport::VirtualClock& clock_;
  BridgeApi api_;
  uint64_t nextAskUs_ = 0;
};

TEST(UpgradeEngineFaults, TheIdentityExchangeIsBoundedAsAWhole) {
  SimRig rig(testsupport::machineWith("noStartSignal", "1"));
  const PackageRecord package = newerPackage(rig.machine.config(), 4 * 128);
  rig.loadPackage(package);
  bringOnLine(rig);
  rig.host.setLimitUs(120'000'000);
  AskingForEver line(rig.bridge.api(), rig.clock);
  Session session{rig.state, line.api(), rig.host};
  const uint64_t start = rig.clock.nowUs();
  const RunReport report = runUpgrade(session, package);
  EXPECT_FALSE(rig.host.limitHit());
  EXPECT_EQ(report.outcome, RunOutcome::CommunicationFailed);
  EXPECT_EQ(rig.host.panelText(), kCommunicationFailed);
  EXPECT_GE(rig.clock.nowUs() - start, uint64_t{kIdentityExchangeLimitMs} * 1000);
  EXPECT_LT(rig.clock.nowUs() - start, uint64_t{kIdentityExchangeLimitMs} * 1000 + 100'000);
  EXPECT_TRUE(dataFramesWritten(rig).empty());
  expectNotCompleted(rig);
}

// The handshake reads a chattering line to its end before the next probe;
// a stop click inside that read is served within 100 ms.
TEST(UpgradeEngineFaults, AStopWhileTheHandshakeReadsAChatteringLineIsServedAtOnce) {
  SimRig rig(testsupport::machineWith("strayBytes", std::string(64, 'U')));
  rig.host.setBaudIndex(0);  // the slowest speed, 4800 baud: the 64 bytes take 133 ms
  rig.loadPackage(newerPackage(rig.machine.config(), 128));
  constexpr uint64_t kClickUs = 30'000;
  uint64_t servedUs = 0;
  rig.host.at(kClickUs, [&rig, &servedUs] {
    servedUs = rig.clock.nowUs();
    upgradeCommand(rig.session);
  });
  upgradeCommand(rig.session);
  ASSERT_NE(servedUs, 0u);
  EXPECT_LT(servedUs - kClickUs, 100'000u);
  EXPECT_EQ(rig.host.panelText(), kUpgradeStopped);
}

}  // namespace
}  // namespace veltrin::upgrade_test
