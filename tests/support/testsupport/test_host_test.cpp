// The test host's virtual time: scheduled actions, the reply timer, beeps.
#include <gtest/gtest.h>

#include "testsupport/sim_rig.h"

namespace veltrin::testsupport {
namespace {

// The actions are scheduled out of order. The first wait ends at 99, before either is due. The
// second wait ends at 299, runs both in time order at their own times, and stops exactly at its
// target.
TEST(TestHost, PumpWaitRunsActionsWhenDueAndNotBefore) {
  SimRig rig;
  std::vector<uint64_t> ranAt;
  rig.host.at(250, [&] { ranAt.push_back(rig.clock.nowUs()); });
  rig.host.at(100, [&] { ranAt.push_back(rig.clock.nowUs()); });
  rig.host.pumpWait(99);
  EXPECT_TRUE(ranAt.empty());
  rig.host.pumpWait(200);
  EXPECT_EQ(ranAt, (std::vector<uint64_t>{100, 250}));
  EXPECT_EQ(rig.clock.nowUs(), 299u);
}

TEST(TestHost, OverdueActionRunsAtTheNextWaitNotDuringOtherWork) {
  SimRig rig;
  bool ran = false;
  rig.host.at(10, [&] { ran = true; });
  // Moving the clock directly dispatches nothing. Only the pumpWait(0) below calls dispatchDue.
  rig.clock.advanceBy(5000);  // e.g. a bridge read: no messages dispatched
  EXPECT_FALSE(ran);
  rig.host.pumpWait(0);
  EXPECT_TRUE(ran);
}

TEST(TestHost, ConditionalActionRunsOnceWhenItsConditionHolds) {
  SimRig rig;
  int runs = 0;
  rig.host.when([&] { return rig.clock.nowUs() >= 30; }, [&] { ++runs; });
  rig.host.pumpWait(10);
  EXPECT_EQ(runs, 0);
  // The first wait ends at 10, and this advance brings the clock to 35. The next wait finds the
  // condition true, and the third wait finds the entry already gone.
  rig.clock.advanceBy(25);
  rig.host.pumpWait(10);
  rig.host.pumpWait(10);
  EXPECT_EQ(runs, 1);
}

TEST(TestHost, ActionMayWaitItselfWithoutRunningTwice) {
  SimRig rig;
  int runs = 0;
  // Because the entry is erased before it runs, the nested wait's dispatch cannot find it again.
  rig.host.at(5, [&] {
    ++runs;
    rig.host.pumpWait(10);
  });
  rig.host.pumpWait(100);
  EXPECT_EQ(runs, 1);
}

TEST(TestHost, ReplyTimerTicksSetTheFlagOnlyInsideWaits) {
  SimRig rig;
  // Arming at time 0 with 1000 ms puts the tick at 1,000,000 µs. A wait of 999,999 falls one
  // microsecond short, and the wait of 1 reaches it.
  rig.host.armReplyTimer(1000);
  rig.state.timedOut = 0;
  rig.host.pumpWait(999'999);
  EXPECT_EQ(rig.state.timedOut, 0);
  rig.host.pumpWait(1);
  EXPECT_EQ(rig.state.timedOut, 1);

  // Re-arming restarts the period from now.
  rig.host.pumpWait(500'000);
  // Re-armed at 1.5 s, the next tick is at 2.5 s, so waiting until 2.4 s delivers nothing.
  rig.host.armReplyTimer(1000);
  rig.state.timedOut = 0;
  rig.host.pumpWait(900'000);
  EXPECT_EQ(rig.state.timedOut, 0);

  // A tick that fell due during a read is delivered by the next wait.
  rig.clock.advanceBy(200'000);
  // The clock is now 2.6 s, past the tick, but the flag stays clear until a wait dispatches.
  EXPECT_EQ(rig.state.timedOut, 0);
  rig.host.pumpWait(0);
  EXPECT_EQ(rig.state.timedOut, 1);
  // Only explicit arms are logged. The constructor's first tick is not one.
  EXPECT_EQ(rig.host.replyTimerArms(), (std::vector<uint32_t>{1000, 1000}));
}

TEST(TestHost, StartsLikeTheWindowAfterStartUp) {
  SimRig rig;
  EXPECT_EQ(rig.host.windowTitle(), "Veltrin升级工具v1.1");
  EXPECT_EQ(rig.host.textOf(kUpgradeButton), "升级(F8)");
  EXPECT_FALSE(rig.host.isEnabled(kUpgradeButton));
  EXPECT_EQ(rig.host.textOf(kModelCheckButton), "型号检测");
  EXPECT_TRUE(rig.host.isEnabled(kModelCheckButton));
  EXPECT_FALSE(rig.host.isVisible(kProgressBar));
  EXPECT_FALSE(rig.host.isVisible(kPercentLabel));
  EXPECT_EQ(rig.host.baudIndex(), 3);
  EXPECT_EQ(rig.host.textOf(kCounterField), "0");
  EXPECT_TRUE(rig.host.clockRunning());
}

TEST(TestHost, BoxesAnswerFromTheScriptThenByDefault) {
  SimRig rig;
  rig.host.answerNextBox(kIdNo);
  EXPECT_EQ(rig.host.messageBox("q1", "t", kMbYesNo | kMbIconExclamation), kIdNo);
  // The single scripted answer was used up by the first box, so this box gets the Yes/No default.
  EXPECT_EQ(rig.host.messageBox("q2", "t", kMbYesNo | kMbIconExclamation), kIdYes);
  EXPECT_EQ(rig.host.messageBox("e", "t", kMbOk | kMbIconError), kIdOk);
  ASSERT_EQ(rig.host.boxes().size(), 3u);
  EXPECT_EQ(rig.host.boxes()[0].text, "q1");
  EXPECT_EQ(rig.host.boxes()[2].flags, kMbOk | kMbIconError);
}

TEST(TestHost, BeepTakesItsDurationAndFileReadWaitsOneMillisecond) {
  SimRig rig;
  rig.host.beep(500, 500);
  // The beep moves the clock by its whole duration, 500 ms.
  EXPECT_EQ(rig.clock.nowUs(), 500'000u);
  EXPECT_EQ(rig.host.tickCount(), 500u);

  rig.host.putFile("a.mub", {1, 2, 3});
  EXPECT_EQ(rig.host.readFileExclusive("a.mub"), (Bytes{1, 2, 3}));
  // The read of a present file costs one 1 ms wait. The missing file below costs none, so only one
  // wait is logged.
  EXPECT_EQ(rig.clock.nowUs(), 501'000u);
  EXPECT_TRUE(rig.host.readFileExclusive("missing.mub").empty());
  EXPECT_EQ(rig.host.pumpWaits(), (std::vector<int32_t>{1000}));
}

TEST(TestHost, PanelLogKeepsReplaceAndAppendApart) {
  SimRig rig;
  rig.host.setText(kMessagePanel, "a");
  rig.host.appendText(kMessagePanel, "b");
  rig.host.setText(kMessagePanel, "c");
  EXPECT_EQ(rig.host.panelText(), "c");
  // The append in between is not a replacement.
  EXPECT_EQ(rig.host.panelReplacements(), (std::vector<std::string>{"a", "c"}));
  ASSERT_EQ(rig.host.panelLog().size(), 3u);
  EXPECT_EQ(rig.host.panelLog()[1].kind, PanelOp::Kind::Append);
}

}  // namespace
}  // namespace veltrin::testsupport
