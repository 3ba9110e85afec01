// The main window's rules around a run: which commands may start, how a close
// request is handled, and when a confirmed close may end the program.
#include "app/run_lifecycle.h"

#include <gtest/gtest.h>

namespace veltrin::app {
namespace {

TEST(RunLifecycle, OpeningAPackageIsRefusedWhileAnyCommandIsOnTheStack) {
  RunLifecycle life;
  ASSERT_TRUE(life.beginCommand());  // the upgrade
  EXPECT_FALSE(life.beginOpen());
  ASSERT_TRUE(life.beginCommand());  // a stop inside one of its waits
  EXPECT_FALSE(life.endCommand());
  // The stop has returned but the interrupted run is still unwinding.
  EXPECT_TRUE(life.runGoingOn());
  EXPECT_FALSE(life.beginOpen());
  EXPECT_FALSE(life.endCommand());
  EXPECT_FALSE(life.runGoingOn());
  EXPECT_TRUE(life.beginOpen());
}

TEST(RunLifecycle, NoRunStartsWhileAPackageIsBeingOpened) {
  // F8 arrives while the open-file dialog or the load's wait dispatches messages.
  RunLifecycle life;
  ASSERT_TRUE(life.beginOpen());
  EXPECT_FALSE(life.beginCommand());
  EXPECT_FALSE(life.beginOpen()) << "a second open inside the first";
  life.endOpen();
  EXPECT_TRUE(life.beginCommand());
}

TEST(RunLifecycle, CloseWhileIdleExitsAtOnce) {
  RunLifecycle life;
  EXPECT_EQ(life.closeRequested(), CloseStep::ExitNow);
  ASSERT_TRUE(life.beginCommand());
  EXPECT_FALSE(life.endCommand());
  EXPECT_EQ(life.closeRequested(), CloseStep::ExitNow) << "after a run has ended";
}

TEST(RunLifecycle, CloseDuringARunAsksOnceAndNoLeavesTheRunAlone) {
  RunLifecycle life;
  ASSERT_TRUE(life.beginCommand());
  EXPECT_EQ(life.closeRequested(), CloseStep::Ask);
  EXPECT_EQ(life.closeRequested(), CloseStep::Ignore) << "a second box while the first is up";
  EXPECT_EQ(life.closeAnswered(false), CloseAnswerStep::None);
  EXPECT_TRUE(life.runGoingOn());
  EXPECT_FALSE(life.exitPending());
  EXPECT_FALSE(life.endCommand()) << "the run completes and nothing exits";
  EXPECT_EQ(life.closeRequested(), CloseStep::ExitNow);
}

TEST(RunLifecycle, YesStopsAndTheExitWaitsForTheOutermostCommand) {
  RunLifecycle life;
  ASSERT_TRUE(life.beginCommand());  // the upgrade, now inside a wait
  ASSERT_EQ(life.closeRequested(), CloseStep::Ask);
  ASSERT_EQ(life.closeAnswered(true), CloseAnswerStep::StopThenExit);
  EXPECT_TRUE(life.exitPending());
  // Nothing new may start while the run unwinds: not F8, not a package.
  EXPECT_FALSE(life.beginCommand());
  EXPECT_FALSE(life.beginOpen());
  EXPECT_EQ(life.closeRequested(), CloseStep::Ignore);
  EXPECT_TRUE(life.endCommand()) << "the interrupted command returned: now exit";
}

TEST(RunLifecycle, YesAfterTheRunEndedExitsAtOnce) {
  // The run completed while the question was up.
  RunLifecycle life;
  ASSERT_TRUE(life.beginCommand());
  ASSERT_EQ(life.closeRequested(), CloseStep::Ask);
  EXPECT_FALSE(life.endCommand());
  EXPECT_EQ(life.closeAnswered(true), CloseAnswerStep::ExitNow);
}

}  // namespace
}  // namespace veltrin::app
