// bench_soak [--runs N] [--seed S] [--list K]: runs the seeded soak for
// seeds S .. S+N-1 and prints how the runs ended by fault kind, the false
// successes and hangs, the wall time, the first K seeds that broke a rule
// and the slowest seeds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "soak/soak_plan.h"
#include "soak/soak_run.h"
#include "soak/soak_tally.h"

namespace {

// Defaults when no option is given: 100000 runs starting at seed 1, listing at most 10 seeds that
// broke a rule.
struct Options {
  uint64_t runs = 100000;
  uint64_t firstSeed = 1;
  size_t listed = 10;
};

// Options come as name and decimal value pairs, and a later repeat overrides an earlier one. A
// name with no value after it, a value with any trailing non-digit, or an unknown name makes this
// return false, and main then prints the usage line and exits with 2. An empty value leaves end at
// its terminator and so parses as 0.
bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return false;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(argv[++i], &end, 10);
    if (*end != '\0') return false;
    if (option == "--runs") {
      options.runs = value;
    } else if (option == "--seed") {
      options.firstSeed = value;
    } else if (option == "--list") {
      options.listed = value;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace veltrin::soak;
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: bench_soak [--runs N] [--seed S] [--list K]\n");
    return 2;
  }
  SoakTally tally;
  // Holds the seed and the text "plan description: first violation" for only the first `listed`
  // seeds that broke a rule; later broken seeds are still counted by the tally.
  std::vector<std::pair<uint64_t, std::string>> broken;
  // A min-heap on run milliseconds, capped at five entries, so the five slowest runs remain at the
  // end.
  std::vector<std::pair<double, uint64_t>> slowest;
  const auto start = std::chrono::steady_clock::now();
  uint64_t virtualUs = 0;
  for (uint64_t seed = options.firstSeed; seed < options.firstSeed + options.runs; ++seed) {
    const auto runStart = std::chrono::steady_clock::now();
    const SoakPlan plan = planRun(seed);
    const SoakResult result = runPlan(plan);
    // Covers only planning and running the seed, not tallying or bookkeeping.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - runStart).count();
    tally.add(plan, result);
    virtualUs += result.virtualUs;
    if (!result.violations.empty() && broken.size() < options.listed) {
      broken.emplace_back(seed, describe(plan) + ": " + result.violations.front());
    }
    slowest.emplace_back(ms, seed);
    // std::greater puts the fastest run at the heap's front. Example: holding 3, 4, 7, 8 and 9 ms,
    // a 5 ms run is pushed to make six entries, and the pop then drops the 3 ms run.
    std::push_heap(slowest.begin(), slowest.end(), std::greater<>());
    if (slowest.size() > 5) {
      std::pop_heap(slowest.begin(), slowest.end(), std::greater<>());
      slowest.pop_back();
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::printf("%s", tally.table().c_str());
  std::printf("runs %llu (seeds %llu..%llu): false successes %llu, hangs %llu, broken rules %llu\n",
              static_cast<unsigned long long>(tally.runs()), static_cast<unsigned long long>(options.firstSeed),
              static_cast<unsigned long long>(options.firstSeed + options.runs - 1),
              static_cast<unsigned long long>(tally.falseSuccesses()),
              static_cast<unsigned long long>(tally.hangs()), static_cast<unsigned long long>(tally.violations()));
  // The per-run figure is 0 when no runs happened, so there is no division by zero.
  std::printf("wall time %.1f s (%.2f ms per run), virtual time %.0f s\n", seconds,
              tally.runs() ? seconds * 1000.0 / static_cast<double>(tally.runs()) : 0.0,
              static_cast<double>(virtualUs) / 1e6);
  for (const auto& [seed, what] : broken) {
    std::printf("seed %llu: %s\n", static_cast<unsigned long long>(seed), what.c_str());
  }
  // Descending order prints the slowest seed first.
  std::sort(slowest.begin(), slowest.end(), std::greater<>());
  std::printf("slowest:");
  for (const auto& [ms, seed] : slowest) std::printf(" seed %llu %.1f ms;", static_cast<unsigned long long>(seed), ms);
  std::printf("\nreplay one: VELTRIN_SOAK_SEED=<seed> build/native/tests/protocol/soak/soak_test\n");
  // Exits 0 only when there are no false successes, hangs or broken rules; otherwise it exits 1.
  return tally.falseSuccesses() + tally.hangs() + tally.violations() == 0 ? 0 : 1;
}
