// How long win32PumpWait really takes for the waits the link uses (10 us
// between requests, 1 ms in package loading) and a few around them.
// Usage: bench_pump_wait [rounds]   (default 200 rounds per wait)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "link/win32/pump_wait.h"

namespace {

// Asked waits in microseconds, each timed for every round.
constexpr int32_t kWaits[] = {10, 100, 500, 999, 1000, 2000, 5000, 20000};
constexpr int kDefaultRounds = 200;

double nowMicroseconds() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  // Converts counter ticks to microseconds, querying the counter frequency on each call.
  return static_cast<double>(now.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

bool highResolutionTimerOffered() {
  // Reports yes only when a timer can be created with this flag. The timer is closed at once and
  // plays no part in the timed waits.
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, 0x00000002, TIMER_ALL_ACCESS);
  if (!timer) return false;
  CloseHandle(timer);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // A zero, negative or non-numeric round count becomes 1.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
  std::printf("high-resolution waitable timer: %s\n", highResolutionTimerOffered() ? "yes" : "no");
  std::printf("%10s %10s %10s %10s %10s %10s\n", "asked_us", "mean_us", "min_us", "median_us",
              "p99_us", "max_us");
  for (int32_t wait : kWaits) {
    std::vector<double> elapsed;
    elapsed.reserve(static_cast<std::size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
      const double start = nowMicroseconds();
      veltrin::win32PumpWait(wait);
      elapsed.push_back(nowMicroseconds() - start);
    }
    std::sort(elapsed.begin(), elapsed.end());
    double sum = 0;
    for (double value : elapsed) sum += value;
    // Percentiles are indices into the sorted samples. With 200 rounds, last is 199, the median
    // index is 99 and the p99 index is 199*99/100 = 197.
    const std::size_t last = elapsed.size() - 1;
    std::printf("%10d %10.1f %10.1f %10.1f %10.1f %10.1f\n", wait, sum / rounds, elapsed.front(),
                elapsed[last / 2], elapsed[last * 99 / 100], elapsed.back());
  }
  return 0;
}
