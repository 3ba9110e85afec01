// Replies that come late, twice, behind noise or never, and frames that are
// lost: the run completes only when the machine holds exactly the image.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "reply_line.h"
#include "upgrade/upgrade_run.h"
#include "upgrade_fixture.h"

namespace veltrin::upgrade_test {
namespace {

using namespace upgrade_texts;

struct TimingCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> machine;
  std::function<void(ReplyLine&)> spoil;
  RunOutcome outcome;
  size_t framesWritten;
  int32_t framesResent;
};

void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

constexpr uint64_t kMs = 1000;
const std::vector<std::pair<std::string, std::string>> kHealthy;
const std::vector<std::pair<std::string, std::string>> kNakTwiceAtBlock2 = {
    {"blockFault", "nak"}, {"blockFaultAt", "2"}, {"blockFaultAttempts", "2"}};
const std::vector<std::pair<std::string, std::string>> kNakOnceAtBlock3 = {
    {"blockFault", "nak"}, {"blockFaultAt", "3"}, {"blockFaultAttempts", "1"}};

const TimingCase kTimingCases[] = {
    {"AckAfterOneAndAHalfSeconds", kHealthy, [](ReplyLine& l) { l.delayReply(3, 1500 * kMs); },
     RunOutcome::Completed, 8, 0},
    {"AckJustBeforeFourSeconds", kHealthy, [](ReplyLine& l) { l.delayReply(3, 3900 * kMs); },
     RunOutcome::Completed, 8, 0},
    {"AckAfterFourSecondsIsTooLate", kHealthy, [](ReplyLine& l) { l.delayReply(3, 4300 * kMs); },
     RunOutcome::CommunicationFailed, 3, 0},
    {"LostReply", kHealthy, [](ReplyLine& l) { l.loseReply(3); }, RunOutcome::CommunicationFailed, 3, 0},
    {"LostFrame", kHealthy, [](ReplyLine& l) { l.loseFrame(3); }, RunOutcome::CommunicationFailed, 3, 0},
    {"LostReplyToTheLastFrame", kHealthy, [](ReplyLine& l) { l.loseReply(8); },
     RunOutcome::CommunicationFailed, 8, 0},
    // A repeated reply must not answer the next frame. It comes while that
    // frame is still on its way, so it answers nothing the program asked:
    // a repeat cannot be told from a stray code, and the run fails cleanly.
    {"DuplicatedAck", kHealthy, [](ReplyLine& l) { l.duplicateReply(2); }, RunOutcome::CommunicationFailed, 3, 0},
    {"DuplicatedAckThenLostFrame", kHealthy,
     [](ReplyLine& l) {
       l.duplicateReply(2);
       l.loseFrame(3);
     },
     RunOutcome::CommunicationFailed, 3, 0},
    {"DuplicatedAckThenLostFrameLater", kHealthy,
     [](ReplyLine& l) {
       l.duplicateReply(2);
       l.loseFrame(5);
     },
     RunOutcome::CommunicationFailed, 3, 0},
    {"DuplicatedNak", kNakOnceAtBlock3, [](ReplyLine& l) { l.duplicateReply(3); }, RunOutcome::CommunicationFailed,
     4, 1},
    {"NoiseBeforeTheAck", kHealthy, [](ReplyLine& l) { l.noiseBeforeReply(4, {0x55, 0xAA, 0x43, 0x00}); },
     RunOutcome::Completed, 8, 0},
    // Every frame has its own four-second window: waiting is no failure,
    // and only NAKs count toward the NAK limits.
    {"TwoNaksThenOneSilentSliceComplete", kNakTwiceAtBlock2, [](ReplyLine& l) { l.delayReply(4, 1500 * kMs); },
     RunOutcome::Completed, 10, 2},
    {"TwoNaksThenTwoSilentSlicesComplete", kNakTwiceAtBlock2, [](ReplyLine& l) { l.delayReply(4, 2500 * kMs); },
     RunOutcome::Completed, 10, 2},
    {"ANakAfterThreeSilentSlicesIsOneNak", kNakOnceAtBlock3, [](ReplyLine& l) { l.delayReply(3, 3500 * kMs); },
     RunOutcome::Completed, 9, 1},
};

class UpgradeReplyTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(UpgradeReplyTiming, CompletesOnlyWithTheWholeImage) {
  const TimingCase& c = GetParam();
  SimRig rig(testsupport::machineWith(c.machine));
  const PackageRecord package = newerPackage(rig.machine.config(), 8 * 128);
  rig.loadPackage(package);
  bringOnLine(rig);
  ReplyLine line(rig.bridge.api(), rig.clock, rig.machine.wireTimeUs(1));
  c.spoil(line);
  Session session{rig.state, line.api(), rig.host};

  const RunReport report = runUpgrade(session, package);

  EXPECT_EQ(report.outcome, c.outcome);
  EXPECT_EQ(report.framesResent, c.framesResent);
  // Nothing is sent again after silence: only NAKs add frames.
  EXPECT_EQ(static_cast<size_t>(line.framesWritten()), c.framesWritten);
  expectNoResendAfterSilenceLine(rig);
  if (c.outcome == RunOutcome::Completed) {
    EXPECT_TRUE(rig.host.boxes().empty());
    EXPECT_EQ(rig.host.textOf(kCounterField), "1");
    expectCompleted(rig, package);
    return;
  }
  EXPECT_EQ(rig.host.panelText(), kCommunicationFailed);
  ASSERT_EQ(rig.host.boxes().size(), 1u);
  EXPECT_EQ(rig.host.boxes()[0].text, kCommunicationFailed);
  EXPECT_FALSE(wrote(rig, kEndMarkerBlock));
  expectNotCompleted(rig);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpgradeReplyTiming, ::testing::ValuesIn(kTimingCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A slow machine: a late reply is no failure of the run, however many blocks.
TEST(UpgradeReplyTiming, EveryReplyAfterOneAndAHalfSecondsStillCompletes) {
  SimRig rig(testsupport::machineWith("flashWriteDelayUs", "1500000"));
  const PackageRecord package = newerPackage(rig.machine.config(), 24 * 128);
  rig.loadPackage(package);
  bringOnLine(rig);
  const RunReport report = runUpgrade(rig.session, package);
  EXPECT_EQ(report.outcome, RunOutcome::Completed);
  EXPECT_EQ(report.framesResent, 0);
  EXPECT_EQ(dataFramesWritten(rig).size(), 24u);
  expectCompleted(rig, package);
}

}  // namespace
}  // namespace veltrin::upgrade_test
