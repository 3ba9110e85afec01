// machine-sim's exact waits: never early, cut short by the port, and the
// lateness record and spin margin they keep.
#include "sim/machine-sim/exact_pacing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

namespace veltrin::machinesim {
namespace {

// A pipe standing in for the pty's master.
class Pipe {
 public:
  Pipe() { EXPECT_EQ(::pipe(ends_), 0); }
  ~Pipe() {
    closeWriteEnd();
    ::close(ends_[0]);
  }
  int readEnd() const { return ends_[0]; }
  void put(char byte) { ASSERT_EQ(::write(ends_[1], &byte, 1), 1); }
  void closeWriteEnd() {
    if (ends_[1] >= 0) ::close(ends_[1]);
    ends_[1] = -1;
  }

 private:
  int ends_[2] = {-1, -1};
};

struct LatenessCase {
  const char* name;
  std::vector<std::pair<uint64_t, uint64_t>> dueAndActual;
  uint64_t count;
  double meanUs;
  uint64_t worstUs;
};

TEST(LatenessLog, CountsMeanAndWorstWithEarlyEventsAsOnTime) {
  const std::vector<LatenessCase> cases = {
      {"empty", {}, 0, 0.0, 0},
      {"on time", {{100, 100}, {200, 200}}, 2, 0.0, 0},
      {"late", {{100, 110}, {200, 230}, {300, 302}}, 3, 14.0, 30},
      // An event before its due time (a clock read before the wait) must not
      // wrap around into a huge lateness.
      {"early counts as on time", {{1000, 990}, {2000, 2040}}, 2, 20.0, 40},
  };
  for (const LatenessCase& c : cases) {
    LatenessLog log;
    for (const auto& [due, actual] : c.dueAndActual) log.record(due, actual);
    EXPECT_EQ(log.count(), c.count) << c.name;
    EXPECT_DOUBLE_EQ(log.meanUs(), c.meanUs) << c.name;
    EXPECT_EQ(log.worstUs(), c.worstUs) << c.name;
  }
}

TEST(LatenessLog, SummaryNamesCountMeanAndWorst) {
  LatenessLog log;
  log.record(0, 3);
  log.record(10, 10);
  EXPECT_EQ(log.summary("replies"), "2 replies, late by mean 1.5 us, worst 3 us");
}

TEST(ExactPacer, NeverReturnsDueBeforeTheDueTime) {
  Pipe port;
  ExactPacer pacer;
  // In the past, inside the spin margin only, and a sleep followed by a spin.
  for (const uint64_t aheadUs : {0u, 30u, 300u, 5'000u, 20'000u}) {
    const uint64_t dueUs = monotonicUs() + aheadUs;
    EXPECT_EQ(pacer.waitUntil(port.readEnd(), dueUs), ExactPacer::Woke::Due) << aheadUs;
    EXPECT_GE(monotonicUs(), dueUs) << aheadUs;
  }
}

TEST(ExactPacer, BytesOnThePortEndTheWaitLongBeforeItsDueTime) {
  Pipe port;
  port.put('x');
  ExactPacer pacer;
  const uint64_t dueUs = monotonicUs() + 60'000'000;
  EXPECT_EQ(pacer.waitUntil(port.readEnd(), dueUs), ExactPacer::Woke::Readable);
  EXPECT_LT(monotonicUs(), dueUs);
  EXPECT_EQ(pacer.sleepUntil(port.readEnd(), dueUs), ExactPacer::Woke::Readable);
  EXPECT_LT(monotonicUs(), dueUs);
}

TEST(ExactPacer, AHangUpIsToldApartFromBytes) {
  Pipe port;
  port.closeWriteEnd();
  ExactPacer pacer;
  const uint64_t dueUs = monotonicUs() + 60'000'000;
  EXPECT_EQ(pacer.waitUntil(port.readEnd(), dueUs), ExactPacer::Woke::HungUp);
  EXPECT_EQ(pacer.sleepUntil(port.readEnd(), dueUs), ExactPacer::Woke::HungUp);
}

TEST(ExactPacer, SleepWakeupsAreRecordedForTheReport) {
  Pipe port;
  ExactPacer pacer;
  pacer.waitUntil(port.readEnd(), monotonicUs() + 20'000);
  EXPECT_GE(pacer.sleepWakeups().count(), 1u);
  EXPECT_GE(pacer.spinUs(), ExactPacer::kMinSpinUs);
  EXPECT_LE(pacer.spinUs(), ExactPacer::kMaxSpinUs);
}

struct MarginCase {
  const char* name;
  uint64_t spinUs;
  uint64_t oversleepUs;
  uint64_t expectedUs;
};

TEST(ExactPacer, SpinMarginFollowsLastingLatenessAndShrinksSlowly) {
  const std::vector<MarginCase> cases = {
      // 400 us late needs 400 + 200 + 20 = 620; a quarter of the way there.
      {"a late wake-up widens it by a quarter of the shortfall", 200, 400, 305},
      {"at the largest margin: stays there", ExactPacer::kMaxSpinUs, 50'000, ExactPacer::kMaxSpinUs},
      {"an absurd lateness does not wrap around", 200, UINT64_MAX, 650},
      {"on time: shrinks by a thirty-second", 640, 0, 620},
      {"on time at the smallest margin: stays there", ExactPacer::kMinSpinUs, 0, ExactPacer::kMinSpinUs},
      {"shrinks no further than the last oversleep needs", 640, 407, 630},
  };
  for (const MarginCase& c : cases) {
    EXPECT_EQ(ExactPacer::nextSpinUs(c.spinUs, c.oversleepUs), c.expectedUs) << c.name;
  }
  // Lateness that lasts is covered within a few sleeps, never past the bound.
  uint64_t spinUs = ExactPacer::kMinSpinUs;
  for (int sleep = 0; sleep < 20; ++sleep) spinUs = ExactPacer::nextSpinUs(spinUs, 400);
  EXPECT_GE(spinUs, 600u);
  EXPECT_LE(spinUs, 620u);
  for (int sleep = 0; sleep < 40; ++sleep) spinUs = ExactPacer::nextSpinUs(spinUs, 50'000);
  EXPECT_EQ(spinUs, ExactPacer::kMaxSpinUs);
  // A burst of load passes: the margin comes back down to the smallest.
  for (int sleep = 0; sleep < 200; ++sleep) spinUs = ExactPacer::nextSpinUs(spinUs, 0);
  EXPECT_EQ(spinUs, ExactPacer::kMinSpinUs);
}

}  // namespace
}  // namespace veltrin::machinesim
