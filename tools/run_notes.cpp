/*
 * Builds the notes printed after a run's results, one "mubtool: PORT: text" line for each
 * condition that applies to each machine, in the order of the reports.
 */
#include "tools/run_notes.h"

#include <cstdio>

#include "tools/run_texts.h"

namespace veltrin::mubtool {

namespace {

std::string noteLine(const MachineReport& r, const std::string& text) { return "mubtool: " + r.port + ": " + text + "\n"; }

}  // namespace

std::string runNotes(const std::vector<MachineReport>& reports) {
  std::string notes;
  for (const MachineReport& r : reports) {
    // The detail is shown only for a failed machine that was never identified, the same test
    // resultFields uses for the JSON detail.
    if (r.exitCode != kExitSuccess && !r.identified && !r.detail.empty()) notes += noteLine(r, r.detail);
    if (r.openFailure == OpenFailure::PermissionDenied) notes += noteLine(r, run_texts::kPermissionNote);
    if (r.openFailure == OpenFailure::NotATerminal) notes += noteLine(r, run_texts::kNotATerminalNote);
    if (r.leftInLoader) notes += noteLine(r, run_texts::kLeftInLoaderNote);
    if (r.replyLatencyMs && *r.replyLatencyMs >= kSlowReplyMs) {
      char figure[32];
      // With %.1f, a median of 6.37 ms reads "replies took 6.4" followed by the note's text.
      std::snprintf(figure, sizeof(figure), "%.1f", *r.replyLatencyMs);
      notes += noteLine(r, std::string("replies took ") + figure + run_texts::kSlowRepliesNote);
    }
  }
  return notes;
}

}  // namespace veltrin::mubtool
