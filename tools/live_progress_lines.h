#pragma once
// Progress of the runs on standard error while they go on: on a terminal one
// row per machine, redrawn in place and cut to the terminal's width (read at
// every redraw, so a resized window counts; when the machines outnumber its
// rows, the last row counts the ones left out); otherwise plain lines, at most
// one per machine a second and only when something changed. A machine that
// has ended shows its result at once, in both modes.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/console_host.h"

namespace veltrin::mubtool {

struct WatchedRun {
  std::string port;
  const RunStatus* status;
};

// Where the lines go: standard error and its terminal's width, or a test's.
struct ProgressScreen {
  bool live = false;                             // a terminal that takes cursor movements
  std::function<int()> columns;                  // its width now
  std::function<void(const std::string&)> write;
  std::function<int()> rows;                     // its height now, 0 or empty when unknown
};

class LiveProgressLines {
 public:
  // On standard error; `live` when it is a terminal.
  LiveProgressLines(std::vector<WatchedRun> runs, uint64_t imageBytes, bool live);
  LiveProgressLines(std::vector<WatchedRun> runs, uint64_t imageBytes, ProgressScreen screen);
  // Call often; it draws only when it is time to.
  void refresh();
  // The last state of every line (plain lines: of those that changed),
  // before the summary.
  void finish();

 private:
  void draw(bool force);

  std::vector<WatchedRun> runs_;
  uint64_t imageBytes_;
  ProgressScreen screen_;
  size_t portWidth_ = 0;
  size_t sharedStart_ = 0;
  bool drawn_ = false;
  int drawnColumns_ = 0;
  std::vector<std::string> lastLines_;  // plain lines: each machine's last
  std::vector<std::string> drawnRows_;  // live: the rows on the screen
  std::chrono::steady_clock::time_point nextDraw_{};
};

// What a machine's row says after its port: the identity, then the percent
// and rate while it transfers, or its result once it has ended (with the
// percent it reached when the transfer had begun). Terminal-safe.
std::string progressDetail(const RunStatus::Snapshot& s, uint64_t imageBytes,
                           std::chrono::steady_clock::time_point now);
// The port column's width for rows of these details in `columns`: every
// port's full width when it fits, else narrower (never below a dozen
// columns) so that the details stay visible.
size_t portColumnWidth(size_t widestPort, size_t widestDetail, size_t columns);
// A port name in a column too narrow for it: without the start all watched
// ports share (by-id names differ in their middle), else with its end kept.
// `sharedStart`: bytes every watched port name starts with.
std::string portInColumn(const std::string& port, size_t sharedStart, size_t column);
// Bytes all the names start with, cut at a character's start; 0 for one name.
size_t sharedStartOf(const std::vector<std::string>& names);
// The row: the port in its column, the detail, the whole cut to `columns`
// display columns.
std::string progressRow(const std::string& port, size_t sharedStart, size_t portColumn, const std::string& detail,
                        size_t columns);

// "12.3 KB/s" and "1:05" style figures, for the live line.
std::string rateText(double bytesPerSecond);
std::string durationText(double seconds);

}  // namespace veltrin::mubtool
