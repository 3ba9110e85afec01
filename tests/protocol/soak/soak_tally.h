#pragma once
// Counts of soak results by fault kind and outcome, and their table.
#include <array>
#include <cstdint>
#include <string>

#include "soak/soak_plan.h"
#include "soak/soak_run.h"

namespace veltrin::soak {

class SoakTally {
 public:
  // A run counts once in the row of each fault kind it had ("none" if none).
  void add(const SoakPlan& plan, const SoakResult& result);
  uint64_t runs() const { return runs_; }
  uint64_t falseSuccesses() const { return total_.falseSuccesses; }
  uint64_t hangs() const { return total_.hangs; }
  uint64_t violations() const { return total_.violations; }
  uint64_t runsWith(SoakFault fault) const { return rows_[static_cast<size_t>(fault)].runs; }
  uint64_t outcomes(SoakOutcome outcome) const { return total_.outcomes[static_cast<size_t>(outcome)]; }
  // Rows per fault kind, columns per outcome, then false successes, hangs
  // and runs with any broken rule; a total row last.
  std::string table() const;

 private:
  struct Row {
    std::array<uint64_t, kSoakOutcomeCount> outcomes{};
    uint64_t falseSuccesses = 0;
    uint64_t hangs = 0;
    uint64_t violations = 0;
    uint64_t runs = 0;
  };
  static void count(Row& row, const SoakResult& result);

  uint64_t runs_ = 0;
  std::array<Row, kSoakFaultCount + 1> rows_{};  // the last is "none"
  Row total_;
};

}  // namespace veltrin::soak
