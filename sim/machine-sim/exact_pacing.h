#pragma once
// Exact pacing for machine-sim: a timed wait wakes late by the kernel's
// scheduling delay (a tenth of a millisecond on an idle machine, more under
// load), which would make the simulated line slower than its baud rate. The
// pacer sleeps, watching the port, until shortly before a due time and spins
// the rest; the margin follows how late its own sleeps wake. A lateness log
// tells how late the line's events were delivered after all.
#include <cstdint>
#include <string>

namespace veltrin::machinesim {

// Microseconds on the monotonic clock.
uint64_t monotonicUs();

// Asks for the lowest real-time priority (SCHED_FIFO 1): a wake-up then
// preempts the machine's other work at once, as a UART never waits for a
// compiler, and the spin stays short. False with `error` set where the
// system refuses (no CAP_SYS_NICE); pacing then goes on as before.
bool takeRealtimePriority(std::string& error);

// Count, mean and worst of how late events came after their due times.
class LatenessLog {
 public:
  void record(uint64_t dueUs, uint64_t actualUs);
  uint64_t count() const { return count_; }
  double meanUs() const;
  uint64_t worstUs() const { return worstUs_; }
  // "N <what>, late by mean X us, worst Y us"
  std::string summary(const std::string& what) const;

 private:
  uint64_t count_ = 0;
  uint64_t totalUs_ = 0;
  uint64_t worstUs_ = 0;
};

class ExactPacer {
 public:
  // Due: the time has come. Readable: `fd` has bytes. HungUp: `fd` reports
  // a hang-up or an error instead (no program holds the pty's slave).
  enum class Woke { Due, Readable, HungUp };

  // Bounds of the spin before a due time.
  static constexpr uint64_t kMinSpinUs = 50;
  static constexpr uint64_t kMaxSpinUs = 2'000;

  // Waits until `dueUs` (monotonicUs' clock) has come, or until `fd`
  // has something to read or hung up, whichever is first. Never returns
  // Due before `dueUs`.
  Woke waitUntil(int fd, uint64_t dueUs);
  // The same without the spin, for wake-ups that pace nothing (a look at
  // the stop flag): may return Due a scheduling delay late.
  Woke sleepUntil(int fd, uint64_t wakeUs);

  // At a real-time priority a spin would keep every other machine-sim of
  // the same priority off its core: then the spin yields at each look.
  void yieldWhileSpinning(bool yield) { yieldWhileSpinning_ = yield; }

  // How long before a due time the sleep ends now.
  uint64_t spinUs() const { return spinUs_; }
  // How late the sleeps themselves woke (before the spin made up for it).
  const LatenessLog& sleepWakeups() const { return sleepWakeups_; }

  // The margin after a sleep that woke `oversleepUs` late: it grows a
  // quarter of the way to cover that (with room) and shrinks slowly while
  // sleeps wake on time, within kMinSpinUs..kMaxSpinUs.
  static uint64_t nextSpinUs(uint64_t spinUs, uint64_t oversleepUs);

 private:
  uint64_t spinUs_ = 200;
  bool yieldWhileSpinning_ = false;
  LatenessLog sleepWakeups_;
};

}  // namespace veltrin::machinesim
