#pragma once
// upgrade --json: JSON Lines on standard output, for programs that drive
// mubtool and show their own progress. Each line one object with a "type":
//   start     once, first: schema_version, tool_version, package, ports
//   progress  port, percent, bytes_per_s; at most one per machine every
//             kProgressInterval, and only when the percent moved
//   result    per machine as soon as its run ends: reportJson's members
// Lines are whole when several threads write them.
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "tools/live_progress_lines.h"
#include "tools/run_report.h"

namespace veltrin::mubtool {

inline constexpr int kJsonLinesSchemaVersion = 1;
inline constexpr auto kProgressInterval = std::chrono::milliseconds(250);

class JsonLinesStream {
 public:
  using Writer = std::function<void(const std::string&)>;
  // `imageBytes`: the package's image, for the rate.
  JsonLinesStream(Writer write, uint64_t imageBytes);

  void start(const PackageIdentity& package, const std::vector<std::string>& ports);
  // Looks at every run; call often.
  void progress(const std::vector<WatchedRun>& runs);
  void result(const MachineReport& report);

 private:
  using Clock = std::chrono::steady_clock;
  struct Shown {
    int percent = -1;
    Clock::time_point at{};
  };
  void emit(const std::string& line);
  // A progress line, unless the machine's result went out already.
  void emitProgress(const std::string& port, const std::string& line);

  Writer write_;
  uint64_t imageBytes_;
  std::mutex mutex_;
  std::vector<Shown> shown_;
  std::set<std::string> ended_;  // ports whose result went out
};

}  // namespace veltrin::mubtool
