// The run behind a USB adapter: a latency timer that hands replies over in
// batches, writes that return before their bytes are on the line, and the
// line's doubled, stray and held replies. A run that reports completion
// leaves exactly the image in the machine; where the program cannot tell
// which frame a reply answers, it fails cleanly.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "upgrade/upgrade_run.h"
#include "upgrade_fixture.h"

namespace veltrin::upgrade_test {
namespace {

using namespace upgrade_texts;
using Settings = std::vector<std::pair<std::string, std::string>>;

constexpr int kBaud115200 = 7;
constexpr size_t kBlocks = 40;

enum class Expect { Completes, CompletesOrFailsCleanly, FailsCleanly };

struct AdapterCase {
  std::string name;
  Settings machine;
  Expect expect;
};

void PrintTo(const AdapterCase& c, std::ostream* os) { *os << c.name; }

// The machine answers each block 12 ms after taking it, a frame's time on
// the line at 115200.
Settings slowLoader(uint32_t latencyMs, Settings more) {
  Settings s{{"flashWriteDelayUs", "12000"}, {"LatencyTimerMs", std::to_string(latencyMs)}};
  s.insert(s.end(), more.begin(), more.end());
  return s;
}

std::vector<AdapterCase> adapterCases() {
  std::vector<AdapterCase> cases;
  for (uint32_t latency : {0u, 1u, 4u, 16u}) {
    const std::string l = "Latency" + std::to_string(latency) + "Ms";
    cases.push_back({l + "Healthy", slowLoader(latency, {}), Expect::Completes});
    // Block 3's ACK comes twice, the copy 5 ms later, as a latency-timer
    // split delivers it; a later block is refused once.
    cases.push_back({l + "DoubledAckThenALaterNak",
                     slowLoader(latency, {{"DoubledReplyAtBlock", "3"},
                                          {"DoubledReplyMs", "5"},
                                          {"blockFault", "nak"},
                                          {"blockFaultAt", "10"}}),
                     Expect::CompletesOrFailsCleanly});
    cases.push_back({l + "DoubledAckThenTheLastFrameLost",
                     slowLoader(latency, {{"DoubledReplyAtBlock", "3"},
                                          {"DoubledReplyMs", "5"},
                                          {"blockFault", "lostFrame"},
                                          {"blockFaultAt", "40"}}),
                     Expect::FailsCleanly});
    // A stray ACK on the line just before block 6's NAK.
    cases.push_back({l + "StrayAckBeforeANak",
                     slowLoader(latency, {{"GlitchAtBlock", "6"},
                                          {"GlitchAfterUs", "11000"},
                                          {"blockFault", "nak"},
                                          {"blockFaultAt", "6"}}),
                     Expect::CompletesOrFailsCleanly});
    // A stray ACK while block 6 is still on its way to the machine.
    cases.push_back({l + "StrayAckWhileTheFrameIsOnTheLine",
                     slowLoader(latency, {{"GlitchAtBlock", "5"}, {"GlitchAfterUs", "14000"}}),
                     Expect::CompletesOrFailsCleanly});
    // One reply held in the adapter well past its timer: late, not wrong.
    cases.push_back({l + "HeldReply",
                     slowLoader(latency, {{"HeldReplyAtBlock", "4"}, {"HeldReplyMs", "60"}}),
                     Expect::Completes});
    cases.push_back({l + "HeldNakThenStrayAck",
                     slowLoader(latency, {{"HeldReplyAtBlock", "8"},
                                          {"HeldReplyMs", "30"},
                                          {"blockFault", "nak"},
                                          {"blockFaultAt", "8"},
                                          {"GlitchAtBlock", "8"},
                                          {"GlitchAfterUs", "12500"}}),
                     Expect::CompletesOrFailsCleanly});
  }
  return cases;
}

class UpgradeBehindAnAdapter : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(UpgradeBehindAnAdapter, CompletesOnlyWithTheWholeImage) {
  const AdapterCase& c = GetParam();
  SimRig rig(testsupport::machineWith(c.machine));
  rig.host.setBaudIndex(kBaud115200);
  const PackageRecord package = newerPackage(rig.machine.config(), kBlocks * 128);
  rig.loadPackage(package);
  bringOnLine(rig);

  const RunReport report = runUpgrade(rig.session, package);
  rig.bridge.api().disconnectBridge(&rig.state.descriptor);  // whatever was queued has left

  const bool imageRight = rig.machine.flashImage() == flashedForm(package.image);
  if (report.outcome == RunOutcome::Completed) {
    EXPECT_NE(c.expect, Expect::FailsCleanly);
    EXPECT_TRUE(imageRight) << "FALSE SUCCESS: the machine holds " << rig.machine.flashImage().size() / 128
                            << " blocks";
    expectCompleted(rig, package);
    EXPECT_EQ(rig.host.textOf(kCounterField), "1");
    return;
  }
  EXPECT_NE(c.expect, Expect::Completes) << "outcome " << static_cast<int>(report.outcome);
  EXPECT_EQ(report.outcome, RunOutcome::CommunicationFailed);
  EXPECT_EQ(rig.host.panelText(), kCommunicationFailed);
  EXPECT_FALSE(wrote(rig, kEndMarkerBlock));
  expectNotCompleted(rig);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpgradeBehindAnAdapter, ::testing::ValuesIn(adapterCases()),
                         [](const auto& info) { return info.param.name; });

// The run reports the reply latency it met: beyond the frame's line time,
// the reply's own byte, the machine's delay and the wait for the adapter's
// timer. Each frame goes out at a tick (its reply came with one), so its
// reply waits the same part of a period every time.
TEST(UpgradeBehindAnAdapter, ReportsTheReplyLatencyItMet) {
  struct Case {
    uint32_t latencyMs;
    uint32_t machineDelayUs;
    double expectedMs;
  };
  constexpr double kByteMs = 0.087;
  constexpr double kFrameMs = 133 * kByteMs;
  for (const Case c : {Case{0, 0, kByteMs}, Case{0, 12000, 12.0 + kByteMs}, Case{16, 0, 16.0 - kFrameMs},
                       Case{4, 0, 3 * 4.0 - kFrameMs}}) {
    SimRig rig(testsupport::machineWith(
        {{"LatencyTimerMs", std::to_string(c.latencyMs)}, {"flashWriteDelayUs", std::to_string(c.machineDelayUs)}}));
    rig.host.setBaudIndex(kBaud115200);
    const PackageRecord package = newerPackage(rig.machine.config(), 16 * 128);
    rig.loadPackage(package);
    bringOnLine(rig);
    const RunReport report = runUpgrade(rig.session, package);
    ASSERT_EQ(report.outcome, RunOutcome::Completed) << c.latencyMs;
    ASSERT_TRUE(report.replyLatencyMs.has_value());
    EXPECT_NEAR(*report.replyLatencyMs, c.expectedMs, 0.05) << c.latencyMs << " ms timer, " << c.machineDelayUs;
  }
}

}  // namespace
}  // namespace veltrin::upgrade_test
