/*
 * Folds each soak run into per-fault rows, an extra "none" row for runs without faults, and a
 * total row, then renders them as a fixed-width text table. add is the only method that changes
 * counts: it feeds the run to count once for the total and once for each distinct fault kind, so
 * one run can sit in several fault rows and those rows need not sum to the total. table prints the
 * "none" row first, then every fault kind in index order, then the total.
 */
#include "soak/soak_tally.h"

#include <algorithm>
#include <cstdio>

namespace veltrin::soak {

// Bumps the run count, the one outcome slot indexed by the enum value, and each flag counter;
// violations counts runs with at least one broken rule, not how many rules broke.
void SoakTally::count(Row& row, const SoakResult& result) {
  ++row.runs;
  ++row.outcomes[static_cast<size_t>(result.outcome)];
  if (result.falseSuccess) ++row.falseSuccesses;
  if (result.hang) ++row.hangs;
  if (!result.violations.empty()) ++row.violations;
}

void SoakTally::add(const SoakPlan& plan, const SoakResult& result) {
  ++runs_;
  count(total_, result);
  // seen keeps a plan that lists a fault twice from counting the run twice in one row, e.g. faults
  // {A, A, B} add one run to A's row and one to B's.
  bool seen[kSoakFaultCount] = {};
  for (SoakFault fault : plan.faults) {
    const auto index = static_cast<size_t>(fault);
    if (seen[index]) continue;
    seen[index] = true;
    count(rows_[index], result);
  }
  // Index kSoakFaultCount is the extra slot past the fault kinds, the "none" row.
  if (plan.faults.empty()) count(rows_[kSoakFaultCount], result);
}

std::string SoakTally::table() const {
  // Header order must match addRow: runs, one column per outcome in enum order, then false
  // successes, hangs and broken runs; the seven outcome labels line up only when there are seven
  // outcome values.
  static const char* const kColumns[] = {"runs", "completed", "refused", "dev.lost", "comm.fail",
                                         "by machine", "stopped", "other", "FALSE OK", "hang", "broken"};
  std::string out;
  char line[256];
  // The fault name takes 15 left-justified characters and each number a space plus 10
  // right-justified digits, so a longer name pushes its row out of line.
  std::snprintf(line, sizeof line, "%-15s", "fault");
  out += line;
  for (const char* c : kColumns) {
    std::snprintf(line, sizeof line, " %10s", c);
    out += line;
  }
  out += '\n';
  auto addRow = [&](const char* name, const Row& row) {
    std::snprintf(line, sizeof line, "%-15s %10llu", name, static_cast<unsigned long long>(row.runs));
    out += line;
    for (uint64_t n : row.outcomes) {
      std::snprintf(line, sizeof line, " %10llu", static_cast<unsigned long long>(n));
      out += line;
    }
    for (uint64_t n : {row.falseSuccesses, row.hangs, row.violations}) {
      std::snprintf(line, sizeof line, " %10llu", static_cast<unsigned long long>(n));
      out += line;
    }
    out += '\n';
  };
  addRow("none", rows_[kSoakFaultCount]);
  for (int i = 0; i < kSoakFaultCount; ++i) addRow(soakFaultName(static_cast<SoakFault>(i)), rows_[i]);
  addRow("all runs", total_);
  return out;
}

}  // namespace veltrin::soak
