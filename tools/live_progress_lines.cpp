#include "tools/live_progress_lines.h"

#include <cmath>
#include <cstdio>

#include "tools/console_text.h"

namespace veltrin::mubtool {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kLiveInterval = std::chrono::milliseconds(200);
constexpr auto kPlainInterval = std::chrono::seconds(1);

std::string padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

std::string rateText(double bytesPerSecond) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f KB/s", bytesPerSecond / 1024.0);
  return text;
}

std::string durationText(double seconds) {
  const long total = std::lround(std::max(seconds, 0.0));
  char text[32];
  std::snprintf(text, sizeof(text), "%ld:%02ld", total / 60, total % 60);
  return text;
}

LiveProgressLines::LiveProgressLines(std::vector<WatchedRun> runs, uint64_t imageBytes, bool live)
    : runs_(std::move(runs)), imageBytes_(imageBytes), live_(live), lastLines_(runs_.size()) {}

std::string LiveProgressLines::lineFor(const WatchedRun& run, const RunStatus::Snapshot& s) const {
  std::string line = padded(run.port, 14) + "  ";
  line += s.identity.empty() ? std::string("connecting...") : s.identity;
  if (s.phase == RunStatus::Phase::Connecting) return line;
  line += "  " + std::to_string(s.percent) + "%";
  if (s.phase == RunStatus::Phase::Finished || imageBytes_ == 0) return line;
  const double seconds = std::chrono::duration<double>(Clock::now() - s.transferStart).count();
  const double done = static_cast<double>(imageBytes_) * s.percent / 100.0;
  if (seconds <= 0.5 || done <= 0) return line;
  const double rate = done / seconds;
  line += "  " + rateText(rate) + "  " + durationText((static_cast<double>(imageBytes_) - done) / rate) + " left";
  return line;
}

void LiveProgressLines::refresh() {
  if (Clock::now() < nextDraw_) return;
  nextDraw_ = Clock::now() + (live_ ? kLiveInterval : kPlainInterval);
  draw(false);
}

void LiveProgressLines::finish() {
  if (live_) draw(true);
}

void LiveProgressLines::draw(bool force) {
  std::string out;
  if (live_ && drawn_) out += "\033[" + std::to_string(runs_.size()) + "A";
  for (size_t n = 0; n < runs_.size(); ++n) {
    const RunStatus::Snapshot s = runs_[n].status->snapshot();
    std::string line = lineFor(runs_[n], s);
    if (live_) {
      out += "\r\033[K" + line + "\n";
    } else if (force || (s.phase != RunStatus::Phase::Finished && line != lastLines_[n])) {
      out += line + "\n";
    }
    lastLines_[n] = std::move(line);
  }
  drawn_ = true;
  writeErr(out);
}

}  // namespace veltrin::mubtool
