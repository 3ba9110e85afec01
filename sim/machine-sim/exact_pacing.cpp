#include "sim/machine-sim/exact_pacing.h"

#include <poll.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace veltrin::machinesim {

namespace {

// Room added to the lateness a sleep showed, so the next one ends early
// enough although wake-ups vary.
inline constexpr uint64_t kSpinRoomUs = 20;
// A late sleep widens the margin by this fraction of the shortfall: lateness
// that lasts is covered within a few sleeps, a lone outlier moves it little.
// (Widening at once to every outlier makes several machine-sims at a
// real-time priority spin so much that the kernel throttles them all.)
inline constexpr uint64_t kSpinGrowDivisor = 4;
// While sleeps wake on time the margin shrinks by this fraction of itself a
// sleep: a burst of load keeps it wide for a few hundred sleeps at most.
inline constexpr uint64_t kSpinShrinkDivisor = 32;

// What `fd` has for us within `timeout` (nullptr: look without waiting).
ExactPacer::Woke look(int fd, const timespec* timeout, bool& ready) {
  pollfd watch{fd, POLLIN, 0};
  ready = ppoll(&watch, 1, timeout, nullptr) > 0 && watch.revents != 0;
  if (!ready) return ExactPacer::Woke::Due;
  return (watch.revents & POLLIN) != 0 ? ExactPacer::Woke::Readable : ExactPacer::Woke::HungUp;
}

}  // namespace

uint64_t monotonicUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1'000'000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

bool takeRealtimePriority(std::string& error) {
  sched_param lowest{};
  lowest.sched_priority = sched_get_priority_min(SCHED_FIFO);
  if (sched_setscheduler(0, SCHED_FIFO, &lowest) == 0) return true;
  error = std::string("SCHED_FIFO: ") + std::strerror(errno);
  return false;
}

void LatenessLog::record(uint64_t dueUs, uint64_t actualUs) {
  const uint64_t lateUs = actualUs > dueUs ? actualUs - dueUs : 0;
  ++count_;
  totalUs_ += lateUs;
  worstUs_ = std::max(worstUs_, lateUs);
}

double LatenessLog::meanUs() const {
  return count_ == 0 ? 0.0 : static_cast<double>(totalUs_) / static_cast<double>(count_);
}

std::string LatenessLog::summary(const std::string& what) const {
  char text[160];
  std::snprintf(text, sizeof(text), "%llu %s, late by mean %.1f us, worst %llu us",
                static_cast<unsigned long long>(count_), what.c_str(), meanUs(),
                static_cast<unsigned long long>(worstUs_));
  return text;
}

ExactPacer::Woke ExactPacer::waitUntil(int fd, uint64_t dueUs) {
  for (;;) {
    const uint64_t now = monotonicUs();
    if (now >= dueUs) return Woke::Due;
    bool ready = false;
    if (dueUs - now > spinUs_) {
      const uint64_t sleepEndUs = dueUs - spinUs_;
      const uint64_t sleepUs = sleepEndUs - now;
      const timespec timeout{static_cast<time_t>(sleepUs / 1'000'000),
                             static_cast<long>((sleepUs % 1'000'000) * 1000)};
      const Woke woke = look(fd, &timeout, ready);
      if (ready) return woke;
      const uint64_t wokeUs = monotonicUs();
      sleepWakeups_.record(sleepEndUs, wokeUs);
      spinUs_ = nextSpinUs(spinUs_, wokeUs > sleepEndUs ? wokeUs - sleepEndUs : 0);
      continue;
    }
    // The spin: the port is still watched, so a byte that comes meanwhile
    // is taken at its own time.
    const timespec noWait{0, 0};
    const Woke woke = look(fd, &noWait, ready);
    if (ready) return woke;
    if (yieldWhileSpinning_) sched_yield();
  }
}

ExactPacer::Woke ExactPacer::sleepUntil(int fd, uint64_t wakeUs) {
  const uint64_t now = monotonicUs();
  const uint64_t sleepUs = wakeUs > now ? wakeUs - now : 0;
  const timespec timeout{static_cast<time_t>(sleepUs / 1'000'000),
                         static_cast<long>((sleepUs % 1'000'000) * 1000)};
  bool ready = false;
  const Woke woke = look(fd, &timeout, ready);
  return ready ? woke : Woke::Due;
}

uint64_t ExactPacer::nextSpinUs(uint64_t spinUs, uint64_t oversleepUs) {
  const uint64_t late = std::min(oversleepUs, kMaxSpinUs);
  const uint64_t needed = std::min(kMaxSpinUs, late + late / 2 + kSpinRoomUs);
  if (needed >= spinUs) return spinUs + (needed - spinUs + kSpinGrowDivisor - 1) / kSpinGrowDivisor;
  return std::max({kMinSpinUs, needed, spinUs - spinUs / kSpinShrinkDivisor});
}

}  // namespace veltrin::machinesim
