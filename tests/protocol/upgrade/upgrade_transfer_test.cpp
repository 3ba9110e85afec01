// The identity exchange, the block transfer and completion, against the
// machine model on virtual time.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "link/frame.h"
#include "upgrade/upgrade_run.h"
#include "upgrade_fixture.h"

namespace veltrin::upgrade_test {
namespace {

using namespace upgrade_texts;

struct UpgradeRig {
  explicit UpgradeRig(sim::MachineConfig config = testsupport::defaultMachine(), size_t imageSize = 1024)
      : rig(std::move(config)), package(newerPackage(rig.machine.config(), imageSize)) {
    rig.loadPackage(package);
  }
  bool go() {
    bringOnLine(rig);
    return runUpgrade(rig.session, package).outcome == RunOutcome::Completed;
  }
  SimRig rig;
  PackageRecord package;
};

TEST(UpgradeTransfer, OneKilobyteGoesOutAsEightNumberedFramesThenTheEndMarker) {
  UpgradeRig run;
  ASSERT_TRUE(run.go());
  SimRig& rig = run.rig;

  std::vector<Bytes> expected{kStartBlock, buildFrame(toBytes(run.package.programNumber)),
                              buildFrame(toBytes(run.package.hardwareVersion)),
                              buildFrame(toBytes(run.package.softwareVersion))};
  for (size_t i = 0; i < 8; ++i) {
    Bytes frame{0x01, static_cast<uint8_t>(i + 1), static_cast<uint8_t>(254 - i)};
    frame.insert(frame.end(), run.package.image.begin() + i * 128, run.package.image.begin() + i * 128 + 128);
    const uint16_t sum = frameChecksum(frame.data() + 3, 128);
    frame.push_back(static_cast<uint8_t>(sum >> 8));
    frame.push_back(static_cast<uint8_t>(sum & 0xFF));
    expected.push_back(frame);
  }
  expected.push_back({});  // a drain before the line must stay quiet
  expected.push_back(kEndMarkerBlock);
  expected.push_back({});  // a drain: success waits until the marker has left
  EXPECT_EQ(rig.bridge.writes(), expected);

  // 0 at 'C', then one position per frame, then 100 at completion.
  EXPECT_EQ(rig.host.progressHistory(), (std::vector<int>{0, 0, 11, 22, 33, 44, 55, 66, 77, 100}));
  EXPECT_EQ(rig.host.textOf(kPercentLabel), "77%");
  EXPECT_EQ(rig.host.replyTimerArms().front(), 2000u);
  EXPECT_EQ(rig.host.replyTimerArms().back(), 1000u);

  EXPECT_EQ(rig.host.panelLog().size(), 3u);
  EXPECT_EQ(rig.host.panelText().substr(0, std::string(kStarting).size() + std::string(kUpdating).size()),
            std::string(kStarting) + kUpdating);
  EXPECT_FALSE(rig.host.isEnabled(kUpgradeButton));
  EXPECT_FALSE(rig.host.isEnabled(kModelCheckButton));
  EXPECT_EQ(rig.host.textOf(kCounterField), "1");
  ASSERT_EQ(rig.host.beeps().size(), 1u);
  EXPECT_EQ(rig.host.beeps()[0].frequencyHz, 500u);
  EXPECT_EQ(rig.host.beeps()[0].durationMs, 500u);
  // The half-second wait comes right before the beep.
  EXPECT_EQ(rig.host.pumpWaits().back(), 500000);
  EXPECT_FALSE(rig.host.isVisible(kProgressBar));
  EXPECT_FALSE(rig.host.isVisible(kPercentLabel));
  EXPECT_TRUE(rig.host.clockRunning());
  EXPECT_EQ(rig.host.statusPart(1), "");
  EXPECT_TRUE(rig.host.boxes().empty());
  expectCompleted(rig, run.package);
}

TEST(UpgradeTransfer, StartSignalShowsTheBarAndStopsTheClock) {
  UpgradeRig run(testsupport::defaultMachine(), 40 * 128);
  bool seen = false;
  run.rig.host.when([&] { return dataFramesWritten(run.rig).size() == 2; },
                    [&] {
                      seen = true;
                      EXPECT_TRUE(run.rig.host.isVisible(kProgressBar));
                      EXPECT_TRUE(run.rig.host.isVisible(kPercentLabel));
                      EXPECT_FALSE(run.rig.host.clockRunning());
                      EXPECT_EQ(run.rig.host.textOf(kPercentLabel), "2%");  // 1 x 100 / 41
                    });
  ASSERT_TRUE(run.go());
  EXPECT_TRUE(seen);
}

TEST(UpgradeTransfer, BlockNumbersWrapFrom255ToZero) {
  UpgradeRig run(testsupport::defaultMachine(), 300 * 128);
  ASSERT_TRUE(run.go());
  const auto numbers = blockNumbers(dataFramesWritten(run.rig));
  ASSERT_EQ(numbers.size(), 300u);
  for (size_t i = 0; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], static_cast<uint8_t>(i + 1)) << i;
  EXPECT_EQ(numbers[254], 255);
  EXPECT_EQ(numbers[255], 0);
  expectCompleted(run.rig, run.package);
}

TEST(UpgradeTransfer, PartialLastBlockIsFilledAndProgressUsesFractionalBlocks) {
  UpgradeRig run(testsupport::defaultMachine(), 1000);  // 7.8125 blocks
  ASSERT_TRUE(run.go());
  const auto frames = dataFramesWritten(run.rig);
  ASSERT_EQ(frames.size(), 8u);
  EXPECT_EQ(Bytes(frames[7].begin() + 3 + 104, frames[7].begin() + 131), Bytes(24, 0xFF));
  EXPECT_EQ(run.rig.host.progressHistory(), (std::vector<int>{0, 0, 11, 22, 34, 45, 56, 68, 79, 100}));
  expectCompleted(run.rig, run.package);
}

TEST(UpgradeTransfer, EmptyImageNeverStarts) {
  UpgradeRig run(testsupport::defaultMachine(), 0);
  EXPECT_FALSE(run.go());
  EXPECT_TRUE(run.rig.bridge.writes().empty());
  expectNotCompleted(run.rig);
}

TEST(UpgradeTransfer, MachineThatNeverSaysCGetsDataTwoSecondsAfterTheLastRequest) {
  UpgradeRig run(testsupport::machineWith("noStartSignal", "1"));
  ASSERT_TRUE(run.go());
  const auto writes = run.rig.bridge.callsOf(BridgeCall::Fn::Write);
  // writes: 0x5E, M, P, F frames, then the first data frame.
  ASSERT_GT(writes.size(), 5u);
  const uint64_t gap = writes[4].startUs - writes[3].endUs;
  EXPECT_GE(gap, 2000000u);
  EXPECT_LT(gap, 2100000u);
  // No 'C': no position 0 for the start signal, only the frames' and the final 100.
  EXPECT_EQ(run.rig.host.progressHistory(), (std::vector<int>{0, 11, 22, 33, 44, 55, 66, 77, 100}));
  expectCompleted(run.rig, run.package);
}

// The machine's answers to data frames and what the run makes of them.
struct ReplyCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> machine;
  size_t blocks;
  RunOutcome outcome;
  const char* panel;       // the panel's whole text on failure
  const char* box;         // error box on failure
  size_t framesWritten;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

const ReplyCase kReplyCases[] = {
    {"NakOnce", {{"blockFault", "nak"}, {"blockFaultAt", "5"}, {"blockFaultAttempts", "1"}}, 8,
     RunOutcome::Completed, nullptr, nullptr, 9},
    {"ThreeNaksInARow", {{"blockFault", "nak"}, {"blockFaultAt", "2"}, {"blockFaultAttempts", "3"}}, 8,
     RunOutcome::Completed, nullptr, nullptr, 11},
    {"FourNaksInARowFail", {{"blockFault", "nak"}, {"blockFaultAt", "2"}, {"blockFaultAttempts", "4"}}, 8,
     RunOutcome::CommunicationFailed, kCommunicationFailed, kCommunicationFailed, 5},
    // A machine that never answers a frame: whether it took the block or not
    // cannot be known, so the run fails and sends nothing more.
    {"SilenceFails", {{"blockFault", "noReply"}, {"blockFaultAt", "5"}, {"blockFaultAttempts", "1"}}, 8,
     RunOutcome::CommunicationFailed, kCommunicationFailed, kCommunicationFailed, 5},
    {"NoReplyToTheLastFrameFails",
     {{"blockFault", "noReply"}, {"blockFaultAt", "8"}, {"blockFaultAttempts", "1"}}, 8,
     RunOutcome::CommunicationFailed, kCommunicationFailed, kCommunicationFailed, 8},
    {"CancelMeansTooLongForTheChip", {{"blockFault", "cancel"}, {"blockFaultAt", "2"}}, 8,
     RunOutcome::RefusedByMachine, kChipCapacityPanel, kRefusedByMachineBox, 2},
    {"EotMeansChecksumError", {{"blockFault", "eot"}, {"blockFaultAt", "3"}}, 8, RunOutcome::RefusedByMachine,
     kChecksumPanel, kRefusedByMachineBox, 3},
};

class UpgradeReplies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(UpgradeReplies, OutcomeAndFlash) {
  const ReplyCase& c = GetParam();
  UpgradeRig run(testsupport::machineWith(c.machine), c.blocks * 128);
  bringOnLine(run.rig);
  const RunReport report = runUpgrade(run.rig.session, run.package);
  SimRig& rig = run.rig;
  EXPECT_EQ(report.outcome, c.outcome);
  EXPECT_EQ(dataFramesWritten(rig).size(), c.framesWritten);
  expectNoResendAfterSilenceLine(rig);

  if (c.outcome == RunOutcome::Completed) {
    EXPECT_TRUE(rig.host.boxes().empty());
    expectCompleted(rig, run.package);
    EXPECT_EQ(report.framesResent, static_cast<int32_t>(c.framesWritten - c.blocks));
    // Every delivered block was acknowledged: as many ACKs as blocks.
    size_t acks = 0;
    for (const auto& f : rig.machine.dataFrames()) acks += f.reply == 0x06;
    EXPECT_EQ(acks, c.blocks);
    return;
  }
  EXPECT_EQ(rig.host.panelText(), c.panel);
  ASSERT_EQ(rig.host.boxes().size(), 1u);
  EXPECT_EQ(rig.host.boxes()[0].text, c.box);
  EXPECT_EQ(rig.host.boxes()[0].flags, kMbOk | kMbIconError);
  EXPECT_EQ(rig.host.boxes()[0].caption, rig.host.windowTitle());
  EXPECT_FALSE(wrote(rig, kEndMarkerBlock));
  // The bar and the label keep their last state for run control to hide.
  EXPECT_TRUE(rig.host.isVisible(kProgressBar));
  EXPECT_FALSE(rig.host.clockRunning());
  expectNotCompleted(rig);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpgradeReplies, ::testing::ValuesIn(kReplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UpgradeTransfer, RefusedBlockIsSentAgainUnderTheNextNumber) {
  UpgradeRig run(testsupport::machineWith({{"blockFault", "nak"}, {"blockFaultAt", "5"}, {"blockFaultAttempts", "1"}}));
  ASSERT_TRUE(run.go());
  const auto frames = dataFramesWritten(run.rig);
  ASSERT_EQ(frames.size(), 9u);
  EXPECT_EQ(blockNumbers(frames), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Frame 6 repeats the bytes of frame 5; frame 7 carries block 6.
  EXPECT_EQ(Bytes(frames[5].begin() + 3, frames[5].end()), Bytes(frames[4].begin() + 3, frames[4].end()));
  EXPECT_EQ(Bytes(frames[6].begin() + 3, frames[6].begin() + 131),
            Bytes(run.package.image.begin() + 5 * 128, run.package.image.begin() + 6 * 128));
  expectCompleted(run.rig, run.package);
}

// Silence is waited out in four one-second slices; nothing is purged while
// the reply may still come, and the frame is never sent again.
TEST(UpgradeTransfer, SilenceEndsTheRunAfterFourSecondsWithoutPurgeOrResend) {
  UpgradeRig run(testsupport::machineWith({{"blockFault", "noReply"}, {"blockFaultAt", "2"}}));
  EXPECT_FALSE(run.go());
  const auto& calls = run.rig.bridge.calls();
  size_t lastFrame = 0;
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].fn == BridgeCall::Fn::Write && calls[i].data.size() == kDataFrameBytes) lastFrame = i;
  ASSERT_EQ(dataFramesWritten(run.rig).size(), 2u);
  for (size_t i = lastFrame + 1; i < calls.size(); ++i) {
    EXPECT_NE(calls[i].fn, BridgeCall::Fn::ClearBuffer) << i;
    EXPECT_NE(calls[i].fn, BridgeCall::Fn::Write) << i;
  }
  ASSERT_EQ(run.rig.host.boxes().size(), 1u);
  const uint64_t silence = run.rig.host.boxes()[0].atUs - calls[lastFrame].endUs;
  EXPECT_GE(silence, 4000000u);
  EXPECT_LT(silence, 4100000u);  // each slice may overrun by one 20 ms poll
  const auto& arms = run.rig.host.replyTimerArms();
  ASSERT_GE(arms.size(), 4u);
  EXPECT_EQ(std::vector<uint32_t>(arms.end() - 4, arms.end()), std::vector<uint32_t>(4, 1000u));
  EXPECT_EQ(run.rig.host.panelText(), kCommunicationFailed);
  expectNotCompleted(run.rig);
}

// Failures spread out with acknowledged blocks between them: the eleventh
// in a run fails it, ten do not.
struct SpreadCase {
  const char* name;
  std::set<int> spoiled;
  bool completes;
};

void PrintTo(const SpreadCase& c, std::ostream* os) { *os << c.name; }

const SpreadCase kSpreadCases[] = {
    {"TenFailuresInAllComplete", {1, 2, 3, 5, 6, 7, 9, 10, 11, 13}, true},
    {"EleventhFailureInAllFails", {1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 15}, false},
    {"FourthInARowAfterAcksFails", {1, 3, 4, 5, 6}, false},
};

class UpgradeSpreadFailures : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(UpgradeSpreadFailures, CountedOverTheWholeRun) {
  const SpreadCase& c = GetParam();
  UpgradeRig run(testsupport::defaultMachine(), 20 * 128);
  FaultyLine line(run.rig.bridge.api());
  line.corruptDataFrames(c.spoiled);
  Session session{run.rig.state, line.api(), run.rig.host};
  bringOnLine(run.rig);
  const RunReport report = runUpgrade(session, run.package);
  EXPECT_EQ(report.outcome, c.completes ? RunOutcome::Completed : RunOutcome::CommunicationFailed);
  if (c.completes) {
    expectCompleted(run.rig, run.package);
    EXPECT_EQ(dataFramesWritten(run.rig).size(), 20u + c.spoiled.size());
    EXPECT_EQ(report.framesResent, static_cast<int32_t>(c.spoiled.size()));
    return;
  }
  EXPECT_EQ(run.rig.host.panelText(), kCommunicationFailed);
  ASSERT_EQ(run.rig.host.boxes().size(), 1u);
  EXPECT_EQ(run.rig.host.boxes()[0].text, kCommunicationFailed);
  // It ends right after the failing frame's NAK.
  EXPECT_EQ(dataFramesWritten(run.rig).size(), static_cast<size_t>(*c.spoiled.rbegin()));
  expectNotCompleted(run.rig);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpgradeSpreadFailures, ::testing::ValuesIn(kSpreadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A write that fails: the start request, an identity frame, a data frame.
struct WriteFailureCase {
  const char* name;
  int failingWrite;  // counted over all writes: first 0x5E, second the "M" frame, sixth the second data frame
  size_t writesReached;
};

void PrintTo(const WriteFailureCase& c, std::ostream* os) { *os << c.name; }

const WriteFailureCase kWriteFailures[] = {
    {"StartRequest", 1, 0},
    {"IdentityFrame", 2, 1},
    {"DataFrame", 6, 5},
    // The machine answers nothing to the end marker: a failed write of it
    // is all the run can know, and it is no completion.
    {"EndMarker", 13, 12},
};

class UpgradeWriteFailures : public ::testing::TestWithParam<WriteFailureCase> {};

TEST_P(UpgradeWriteFailures, ReportTheLostDevice) {
  const WriteFailureCase& c = GetParam();
  UpgradeRig run;
  FaultyLine line(run.rig.bridge.api());
  line.failWrite(c.failingWrite);
  Session session{run.rig.state, line.api(), run.rig.host};
  bringOnLine(run.rig);
  EXPECT_EQ(runUpgrade(session, run.package).outcome, RunOutcome::DeviceLost);
  EXPECT_EQ(run.rig.host.panelText(), kDeviceLostPanel);
  ASSERT_EQ(run.rig.host.boxes().size(), 1u);
  EXPECT_EQ(run.rig.host.boxes()[0].text, kDeviceLostBox);
  EXPECT_EQ(run.rig.host.boxes()[0].flags, kMbOk | kMbIconError);
  // Nothing after the failed write: the run never retries it.
  EXPECT_EQ(run.rig.bridge.writes().size(), c.writesReached);
  expectNotCompleted(run.rig);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpgradeWriteFailures, ::testing::ValuesIn(kWriteFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UpgradeTransfer, CablePulledMidTransferIsNeverCompleted) {
  UpgradeRig run(testsupport::machineWith({{"unplugOn", "block"}, {"unplugAt", "3"}}));
  bringOnLine(run.rig);
  // Frame 3 goes unanswered; nothing is written after it, so the pulled
  // cable shows as silence.
  EXPECT_EQ(runUpgrade(run.rig.session, run.package).outcome, RunOutcome::CommunicationFailed);
  EXPECT_EQ(dataFramesWritten(run.rig).size(), 3u);
  EXPECT_EQ(run.rig.host.panelText(), kCommunicationFailed);
  ASSERT_EQ(run.rig.host.boxes().size(), 1u);
  EXPECT_EQ(run.rig.host.boxes()[0].text, kCommunicationFailed);
  expectNotCompleted(run.rig);
}

// Elapsed seconds and the counter, with the tick count under the test's control.
struct ElapsedCase {
  uint32_t startTick;
  uint32_t endTick;
  const char* seconds;
};

TEST(UpgradeCompletion, ElapsedSecondsAreTrimmed) {
  const ElapsedCase cases[] = {
      {1000, 62000, "61"}, {5000, 6500, "1.5"}, {0, 12345, "12.345"}, {7, 12307, "12.3"},
      {0xFFFFF000u, 0x00000F00u, "7.936"},  // the tick count wrapped during the run
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    UpgradeRig run;
    // The run reads the tick count twice: at 'C' and at completion.
    ScriptedTicks ticks(run.rig.host, {c.startTick, c.endTick});
    Session session{run.rig.state, run.rig.bridge.api(), ticks};
    bringOnLine(run.rig);
    ASSERT_EQ(runUpgrade(session, run.package).outcome, RunOutcome::Completed);
    const std::string line = std::string(kCompletedPrefix) + c.seconds + kSecondsSuffix;
    EXPECT_NE(run.rig.host.panelText().find(line), std::string::npos) << run.rig.host.panelText();
  }
}

TEST(UpgradeCompletion, CounterCountsOneMore) {
  const std::pair<const char*, const char*> cases[] = {
      {"41", "42"}, {"", "1"}, {"abc", "1"}, {"41.5", "42.5"}, {"1e3", "1001"}, {"7次", "8"}, {"-1", "0"}};
  for (const auto& [before, after] : cases) {
    SCOPED_TRACE(before);
    UpgradeRig run;
    run.rig.host.setText(kCounterField, before);
    ASSERT_TRUE(run.go());
    EXPECT_EQ(run.rig.host.textOf(kCounterField), after);
  }
}

}  // namespace
}  // namespace veltrin::upgrade_test
