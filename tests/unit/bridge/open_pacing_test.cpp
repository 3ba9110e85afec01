// Spacing of failed opens on a given clock.
#include <gtest/gtest.h>

#include "bridge/open_pacing.h"

namespace veltrin::bridge {
namespace {

TEST(OpenPacing, WaitsOnlyAfterAFailureAndOnlyForTheRestOfTheSpacing) {
  OpenPacer pacer;
  EXPECT_EQ(pacer.waitBeforeAttempt(1000), 0u) << "first attempt";
  pacer.attempted(1000, true);
  struct Case {
    uint64_t nowMs;
    uint64_t waitMs;
  } const cases[] = {
      {1000, kFailedOpenSpacingMs}, {1001, kFailedOpenSpacingMs - 1}, {1049, 1}, {1050, 0}, {5000, 0},
      {999, 0},  // a clock that went back is not waited for
  };
  for (const Case& c : cases) EXPECT_EQ(pacer.waitBeforeAttempt(c.nowMs), c.waitMs) << c.nowMs;

  pacer.attempted(1050, false);
  EXPECT_EQ(pacer.waitBeforeAttempt(1051), 0u) << "an open that succeeded is not paced";
}

}  // namespace
}  // namespace veltrin::bridge
