#include "tools/live_progress_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/console_text.h"
#include "tools/exit_codes.h"
#include "tools/terminal_size.h"
#include "tools/terminal_text.h"

namespace veltrin::mubtool {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kLiveInterval = std::chrono::milliseconds(200);
constexpr auto kPlainInterval = std::chrono::seconds(1);
// A port column is never cut below this, so its distinguishing end stays.
constexpr size_t kNarrowestPort = 12;
// Plain lines are not cut: a log file has no width.
constexpr size_t kUnlimited = static_cast<size_t>(-1);

// The row stays one column short of the width: some terminals (the Windows
// console among them) wrap as soon as the last column is written.
size_t usableColumns(int columns) { return columns > 1 ? static_cast<size_t>(columns) - 1 : 1; }

// How many screen rows a row drawn at `width` columns fills now that the
// terminal is `columns` wide (terminals that re-flow wrap it).
size_t rowsNow(size_t width, int columns) {
  const auto c = static_cast<size_t>(std::max(columns, 1));
  return width == 0 ? 1 : (width + c - 1) / c;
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

std::string progressDetail(const RunStatus::Snapshot& s, uint64_t imageBytes, Clock::time_point now) {
  const bool transferStarted = s.transferStart != Clock::time_point{};
  std::string tail;
  if (s.phase == RunStatus::Phase::Finished) {
    if (transferStarted && (s.exitCode != kExitSuccess || s.percent == 100)) tail = std::to_string(s.percent) + "%  ";
    tail += terminalSafe(s.result);
  } else if (s.phase == RunStatus::Phase::Transferring) {
    tail = std::to_string(s.percent) + "%";
    const double seconds = std::chrono::duration<double>(now - s.transferStart).count();
    const double done = static_cast<double>(imageBytes) * s.percent / 100.0;
    if (imageBytes > 0 && seconds > 0.5 && done > 0) {
      const double rate = done / seconds;
      tail += "  " + rateText(rate) + "  " + durationText((static_cast<double>(imageBytes) - done) / rate) + " left";
    }
  }
  std::string detail = terminalSafe(s.identity);
  if (detail.empty() && s.phase != RunStatus::Phase::Finished) detail = "connecting...";
  if (!tail.empty()) detail += (detail.empty() ? "" : "  ") + tail;
  return detail;
}

size_t portColumnWidth(size_t widestPort, size_t widestDetail, size_t columns) {
  if (widestPort + 2 + widestDetail <= columns) return widestPort;
  const size_t room = columns > widestDetail + 2 ? columns - widestDetail - 2 : 0;
  return std::min(widestPort, std::max(room, kNarrowestPort));
}

size_t sharedStartOf(const std::vector<std::string>& names) {
  if (names.size() < 2) return 0;
  size_t shared = names[0].size();
  for (const std::string& name : names) {
    size_t n = 0;
    while (n < shared && n < name.size() && name[n] == names[0][n]) ++n;
    shared = n;
  }
  // Each name keeps something of its own, and the cut falls on a character.
  for (const std::string& name : names) shared = std::min(shared, name.empty() ? 0 : name.size() - 1);
  while (shared > 0 && (static_cast<unsigned char>(names[0][shared]) & 0xC0) == 0x80) --shared;
  return shared;
}

std::string portInColumn(const std::string& port, size_t sharedStart, size_t column) {
  if (displayWidth(port) <= column) return port;
  if (sharedStart == 0 || sharedStart >= port.size()) return keepEndInWidth(port, column);
  return cutToWidth("\xE2\x80\xA6" + port.substr(sharedStart), column);  // "…" and the part of its own
}

std::string progressRow(const std::string& port, size_t sharedStart, size_t portColumn, const std::string& detail,
                        size_t columns) {
  std::string row = padRight(portInColumn(terminalSafe(port), sharedStart, portColumn), portColumn);
  if (!detail.empty()) row += "  " + detail;
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return cutToWidth(row, columns);
}

LiveProgressLines::LiveProgressLines(std::vector<WatchedRun> runs, uint64_t imageBytes, bool live)
    : LiveProgressLines(std::move(runs), imageBytes,
                        ProgressScreen{live, errorTerminalColumns, writeErr, errorTerminalRows}) {}

LiveProgressLines::LiveProgressLines(std::vector<WatchedRun> runs, uint64_t imageBytes, ProgressScreen screen)
    : runs_(std::move(runs)), imageBytes_(imageBytes), screen_(std::move(screen)), lastLines_(runs_.size()) {
  std::vector<std::string> names;
  for (const WatchedRun& run : runs_) names.push_back(terminalSafe(run.port));
  for (const std::string& name : names) portWidth_ = std::max(portWidth_, displayWidth(name));
  sharedStart_ = sharedStartOf(names);
}

void LiveProgressLines::refresh() {
  if (Clock::now() < nextDraw_) return;
  nextDraw_ = Clock::now() + (screen_.live ? kLiveInterval : kPlainInterval);
  draw(false);
}

void LiveProgressLines::finish() { draw(screen_.live); }

void LiveProgressLines::draw(bool force) {
  const Clock::time_point now = Clock::now();
  std::vector<std::string> details;
  size_t widestDetail = 0;
  for (const WatchedRun& run : runs_) {
    details.push_back(progressDetail(run.status->snapshot(), imageBytes_, now));
    widestDetail = std::max(widestDetail, displayWidth(details.back()));
  }
  std::string out;
  if (!screen_.live) {
    for (size_t n = 0; n < runs_.size(); ++n) {
      std::string line = progressRow(runs_[n].port, sharedStart_, portWidth_, details[n], kUnlimited);
      if (force || line != lastLines_[n]) out += line + "\n";
      lastLines_[n] = std::move(line);
    }
    if (!out.empty()) screen_.write(out);
    return;
  }
  const int columns = screen_.columns();
  // The rows must stay on the screen for the cursor to get back to them: with
  // more machines than rows, the last row counts the machines left out.
  const int rows = screen_.rows ? screen_.rows() : 0;
  size_t shown = runs_.size();
  if (rows > 0 && runs_.size() + 1 > static_cast<size_t>(rows))
    shown = rows > 2 ? static_cast<size_t>(rows) - 2 : 0;
  const size_t rowCount = shown < runs_.size() ? shown + 1 : shown;
  if (drawn_) {
    // Back to the first row. After a resize a terminal that re-flows has
    // wrapped the rows drawn wider than it is now; clear what follows, and
    // the rows no longer drawn.
    size_t up = 0;
    for (const std::string& row : drawnRows_) up += columns == drawnColumns_ ? 1 : rowsNow(displayWidth(row), columns);
    if (up > 0) out += "\r\033[" + std::to_string(up) + "A";
    if (columns != drawnColumns_ || rowCount != drawnRows_.size()) out += "\033[J";
  }
  const size_t usable = usableColumns(columns);
  const size_t portColumn = portColumnWidth(portWidth_, widestDetail, usable);
  drawnRows_.clear();
  for (size_t n = 0; n < shown; ++n)
    drawnRows_.push_back(progressRow(runs_[n].port, sharedStart_, portColumn, details[n], usable));
  if (shown < runs_.size()) {
    size_t ended = 0;
    size_t failed = 0;
    for (size_t n = shown; n < runs_.size(); ++n) {
      const RunStatus::Snapshot s = runs_[n].status->snapshot();
      if (s.phase != RunStatus::Phase::Finished) continue;
      ++ended;
      if (s.exitCode != kExitSuccess) ++failed;
    }
    drawnRows_.push_back(cutToWidth("+" + std::to_string(runs_.size() - shown) + " more machines: " +
                                        std::to_string(ended) + " ended, " + std::to_string(failed) + " failed",
                                    usable));
  }
  for (const std::string& row : drawnRows_) out += "\r\033[K" + row + "\n";
  drawn_ = true;
  drawnColumns_ = columns;
  screen_.write(out);
}

}  // namespace veltrin::mubtool
