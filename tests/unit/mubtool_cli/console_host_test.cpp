// The console host: questions answered by flags, the reply timer on the real
// clock, and a stop that unwinds the engine.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tools/console_host.h"
#include "upgrade/loader_codes.h"
#include "upgrade/run_limits.h"
#include "upgrade/upgrade_texts.h"

namespace veltrin::mubtool {
namespace {

int disconnects = 0;
uint32_t countDisconnect(BridgeDescriptor*) {
  ++disconnects;
  return 0;
}

struct HostFixture : ::testing::Test {
  HostFixture() { bridge.disconnectBridge = countDisconnect; }

  ProgramState state;
  BridgeApi bridge;
  RunStatus status;
  std::atomic<bool> interrupted{false};
  ConsoleHost host{session, {}, status, interrupted};
  Session session{state, bridge, host};
};

TEST_F(HostFixture, QuestionsAreAnsweredByTheirOwnFlag) {
  using namespace upgrade_texts;
  const unsigned question = kMbYesNo | kMbIconExclamation;
  struct Case {
    Answers answers;
    const char* text;
    int expected;
  } const cases[] = {
      {{false, false}, kSameVersionQuestion, kIdNo},  {{true, false}, kSameVersionQuestion, kIdYes},
      {{false, true}, kSameVersionQuestion, kIdNo},   {{false, false}, kOlderVersionQuestion, kIdNo},
      {{false, true}, kOlderVersionQuestion, kIdYes}, {{true, false}, kOlderVersionQuestion, kIdNo},
      {{true, true}, "some other question", kIdNo},
  };
  for (const Case& c : cases) {
    ConsoleHost h(session, c.answers, status, interrupted);
    EXPECT_EQ(h.messageBox(c.text, "", question), c.expected) << c.text;
  }
}

TEST_F(HostFixture, ErrorBoxesAreKeptForTheReport) {
  EXPECT_EQ(host.messageBox("first", "", kMbOk | kMbIconError), kIdOk);
  EXPECT_EQ(host.messageBox("second", "", kMbOk | kMbIconError), kIdOk);
  EXPECT_EQ(host.boxTexts(), "first\r\nsecond");
}

// The run's settle after a reply is a wait of a few hundred microseconds; a
// wait that returns early lets a doubled reply pass for the next frame's.
TEST_F(HostFixture, AShortWaitLastsAtLeastItsLength) {
  for (const int32_t us : {10, 174, 500, 999, 1500}) {
    SCOPED_TRACE(us);
    const auto start = std::chrono::steady_clock::now();
    host.pumpWait(us);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(us));
  }
}

TEST_F(HostFixture, TimerTicksRepeatEveryInterval) {
  host.armReplyTimer(20);
  host.pumpWait(1);
  EXPECT_EQ(state.timedOut, 0) << "no tick before the interval";
  host.pumpWait(30000);
  EXPECT_EQ(state.timedOut, 1);
  state.timedOut = 0;
  // The timer keeps running: the next tick comes one interval later, not never.
  host.pumpWait(30000);
  EXPECT_EQ(state.timedOut, 1);
  // Re-arming restarts the interval.
  host.armReplyTimer(60000);
  state.timedOut = 0;
  host.pumpWait(1000);
  EXPECT_EQ(state.timedOut, 0);
}

TEST_F(HostFixture, InterruptStopsTheRunOnceInsideAWait) {
  state.running = 1;
  disconnects = 0;
  host.pumpWait(1);
  EXPECT_EQ(state.running, 1);
  interrupted = true;
  host.pumpWait(1);
  EXPECT_EQ(state.running, 0);
  EXPECT_EQ(disconnects, 1);
  EXPECT_EQ(host.stopReason(), StopReason::Interrupted);
  host.stopRun(StopReason::PortInUse);
  EXPECT_EQ(host.stopReason(), StopReason::Interrupted) << "the first reason stands";
}

TEST_F(HostFixture, ProgressReachesTheDisplay) {
  host.show(kProgressBar, true);
  host.setProgress(42);
  const RunStatus::Snapshot s = status.snapshot();
  EXPECT_EQ(s.phase, RunStatus::Phase::Transferring);
  EXPECT_EQ(s.percent, 42);
  EXPECT_EQ(host.progress(), 42);
  host.setProgress(250);
  EXPECT_EQ(host.progress(), 100);
}

}  // namespace
}  // namespace veltrin::mubtool

namespace veltrin::mubtool {
namespace {

// The completion's wait before its beep (half a second) is skipped: there
// is no beep without a window. Every other wait still lasts.
TEST_F(HostFixture, NoWaitForABeepThatNeverComes) {
  using Clock = std::chrono::steady_clock;
  host.appendText(kMessagePanel, std::string(upgrade_texts::kCompletedPrefix) + "1.5" + upgrade_texts::kSecondsSuffix);
  Clock::time_point start = Clock::now();
  host.pumpWait(upgrade_limits::kBeforeBeepWaitUs);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(400));
  start = Clock::now();
  host.pumpWait(200000);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200)) << "only the one wait is skipped";
}

// The start request's text marks the machine as sent into its loader.
TEST_F(HostFixture, TheStartTextMarksTheLoader) {
  host.appendText(kMessagePanel, "检测到USB设备");
  EXPECT_FALSE(host.loaderEntered());
  host.appendText(kMessagePanel, upgrade_texts::kStarting);
  EXPECT_TRUE(host.loaderEntered());
}

}  // namespace
}  // namespace veltrin::mubtool
