#pragma once
// Progress of the runs on standard error while they go on: on a terminal one
// live line per machine, redrawn in place; otherwise plain lines, at most one
// per machine a second and only when something changed.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/console_host.h"

namespace veltrin::mubtool {

struct WatchedRun {
  std::string port;
  const RunStatus* status;
};

class LiveProgressLines {
 public:
  LiveProgressLines(std::vector<WatchedRun> runs, uint64_t imageBytes, bool live);
  // Call often; it draws only when it is time to.
  void refresh();
  // The last state of every line (live mode), before the summary.
  void finish();

 private:
  std::string lineFor(const WatchedRun& run, const RunStatus::Snapshot& s) const;
  void draw(bool force);

  std::vector<WatchedRun> runs_;
  uint64_t imageBytes_;
  bool live_;
  bool drawn_ = false;
  std::vector<std::string> lastLines_;
  std::chrono::steady_clock::time_point nextDraw_{};
};

// "12.3 KB/s" and "1:05" style figures, for the live line.
std::string rateText(double bytesPerSecond);
std::string durationText(double seconds);

}  // namespace veltrin::mubtool
