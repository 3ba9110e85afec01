/*
 * Builds the upgrade --json lines and writes each one under a single mutex, so lines from several
 * threads stay whole. progress polls each run's status by its position in the vector, and result
 * marks the port as ended so that no progress line follows its result.
 */
#include "tools/json_lines.h"

#include <cstdio>

#include "tools/json_text.h"
#include "tools/tool_version.h"

namespace veltrin::mubtool {

JsonLinesStream::JsonLinesStream(Writer write, uint64_t imageBytes)
    : write_(std::move(write)), imageBytes_(imageBytes) {}

void JsonLinesStream::emit(const std::string& line) {
  const std::lock_guard<std::mutex> lock(mutex_);
  write_(line);
}

void JsonLinesStream::emitProgress(const std::string& port, const std::string& line) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (ended_.count(port) == 0) write_(line);
}

void JsonLinesStream::start(const PackageIdentity& package, const std::vector<std::string>& ports) {
  std::string list;
  for (const std::string& port : ports) list += (list.empty() ? "" : ", ") + jsonString(port);
  emit("{\"type\": \"start\", \"schema_version\": " + std::to_string(kJsonLinesSchemaVersion) +
       ", \"tool_version\": " + jsonString(toolVersion()) + ", \"package\": " + packageJson(package) +
       ", \"ports\": [" + list + "]}\n");
}

void JsonLinesStream::progress(const std::vector<WatchedRun>& runs) {
  // A change in the run count resets every entry to -1, which lets the next moved percent through
  // at once.
  if (shown_.size() != runs.size()) shown_.assign(runs.size(), Shown{});
  const Clock::time_point now = Clock::now();
  for (size_t n = 0; n < runs.size(); ++n) {
    const RunStatus::Snapshot s = runs[n].status->snapshot();
    Shown& shown = shown_[n];
    if (s.phase != RunStatus::Phase::Transferring || s.percent == shown.percent) continue;
    if (shown.percent >= 0 && now - shown.at < kProgressInterval) continue;
    shown = {s.percent, now};
    const double seconds = std::chrono::duration<double>(now - s.transferStart).count();
    // The bytes done are estimated from the percent. A 200000-byte image at 40% after 4 s gives
    // 80000 bytes and a rate of 20000.
    const double done = static_cast<double>(imageBytes_) * s.percent / 100.0;
    std::string rate = "null";
    // With no time elapsed or nothing done yet, the rate stays JSON null.
    if (seconds > 0 && done > 0) {
      char text[32];
      std::snprintf(text, sizeof(text), "%.0f", done / seconds);
      rate = text;
    }
    emitProgress(runs[n].port, "{\"type\": \"progress\", \"port\": " + jsonString(runs[n].port) +
         ", \"percent\": " + std::to_string(s.percent) + ", \"bytes_per_s\": " + rate + "}\n");
  }
}

void JsonLinesStream::result(const MachineReport& report) {
  // The line is built outside the lock; marking the port ended in the same locked step keeps any
  // later progress line from following it.
  const std::string line = reportJson(report, MachineCommandKind::Upgrade, "\"type\": \"result\", ");
  const std::lock_guard<std::mutex> lock(mutex_);
  ended_.insert(report.port);
  write_(line);
}

}  // namespace veltrin::mubtool
