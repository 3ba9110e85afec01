// Seeded soak of the whole upgrade command. Every run draws its machine,
// faults, package, answers and stop click from its seed; a failing seed is
// replayed alone with VELTRIN_SOAK_SEED=<seed> (add VELTRIN_SOAK_TRACE=1 to
// print every bridge call of that run).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "soak/soak_plan.h"
#include "soak/soak_run.h"
#include "soak/soak_tally.h"

namespace veltrin::soak {
namespace {

constexpr uint64_t kFirstSeed = 1;
constexpr uint64_t kDefaultRuns = 1000;
constexpr int kReportedFailures = 20;

std::optional<uint64_t> envNumber(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return std::nullopt;
  return std::strtoull(text, nullptr, 10);
}

std::string replayCommand(uint64_t seed) {
  return "VELTRIN_SOAK_SEED=" + std::to_string(seed) +
         " build/native/tests/protocol/soak/soak_test --gtest_filter='Soak.*'";
}

std::string report(const SoakPlan& plan, const SoakResult& result) {
  std::string text = "seed " + std::to_string(plan.seed) + ": " + describe(plan) + "\n  outcome " +
                     soakOutcomeName(result.outcome) + " after " + std::to_string(result.virtualUs / 1000) +
                     " ms virtual";
  for (const auto& v : result.violations) text += "\n  " + v;
  return text + "\n  replay: " + replayCommand(plan.seed);
}

TEST(Soak, EverySeededRunEndsTrueAndIdle) {
  const auto only = envNumber("VELTRIN_SOAK_SEED");
  const uint64_t first = only.value_or(kFirstSeed);
  const uint64_t runs = only ? 1 : envNumber("VELTRIN_SOAK_RUNS").value_or(kDefaultRuns);
  SoakTally tally;
  int reported = 0;
  for (uint64_t seed = first; seed < first + runs; ++seed) {
    const SoakPlan plan = planRun(seed);
    const SoakResult result = runPlan(plan, only && envNumber("VELTRIN_SOAK_TRACE").value_or(0) != 0);
    tally.add(plan, result);
    if (only) std::printf("%s\n", report(plan, result).c_str());
    if (!result.violations.empty() && reported++ < kReportedFailures) ADD_FAILURE() << report(plan, result);
  }
  std::printf("%s", tally.table().c_str());
  if (!only) {
    // The soak is only as good as its mix: every fault kind and every way a
    // run can end must turn up among the seeds.
    for (int i = 0; i < kSoakFaultCount; ++i) {
      const auto fault = static_cast<SoakFault>(i);
      EXPECT_GT(tally.runsWith(fault), 0u) << soakFaultName(fault);
    }
    for (int i = 0; i < kSoakOutcomeCount - 1; ++i) {
      const auto outcome = static_cast<SoakOutcome>(i);
      EXPECT_GT(tally.outcomes(outcome), 0u) << soakOutcomeName(outcome);
    }
  }
  EXPECT_EQ(tally.falseSuccesses(), 0u);
  EXPECT_EQ(tally.hangs(), 0u);
  EXPECT_EQ(tally.violations(), 0u);
}

TEST(Soak, ASeedReplaysTheSameRun) {
  for (uint64_t seed : {3u, 77u, 901u}) {
    const SoakPlan a = planRun(seed);
    const SoakPlan b = planRun(seed);
    EXPECT_EQ(describe(a), describe(b));
    EXPECT_EQ(a.package.image, b.package.image);
    const SoakResult ra = runPlan(a);
    const SoakResult rb = runPlan(b);
    EXPECT_EQ(ra.outcome, rb.outcome) << seed;
    EXPECT_EQ(ra.virtualUs, rb.virtualUs) << seed;
    EXPECT_EQ(ra.violations, rb.violations) << seed;
  }
}

}  // namespace
}  // namespace veltrin::soak

// Under AddressSanitizer every allocation records its call stack; the soak
// allocates in every poll of every wait, and the full stacks would make it
// ten times slower. Two frames still name the allocation site; run a replay
// with ASAN_OPTIONS=malloc_context_size=30 for whole stacks.
extern "C" const char* __asan_default_options() { return "malloc_context_size=2"; }
