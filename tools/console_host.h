#pragma once
// The host for runs without a window: control texts are a map, questions are
// answered from the command line's flags, progress goes to a shared status
// that the terminal display reads, and the reply timer runs on the real
// clock. Each port's run has its own host.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "core/baud_rates.h"
#include "core/host.h"
#include "core/program_state.h"

namespace veltrin::mubtool {

// Why a run was ended from outside the engine (first reason wins).
// PortRefused: the port did not open for a reason no wait cures; LineLost:
// a read or write on the open port failed.
enum class StopReason { None, Interrupted, PortInUse, NoConnection, PortRefused, LineLost };

// What the display thread may read of a run while it goes on.
class RunStatus {
 public:
  enum class Phase { Connecting, Transferring, Finished };
  struct Snapshot {
    Phase phase = Phase::Connecting;
    int percent = 0;
    std::string identity;  // UTF-8, empty until read
    std::chrono::steady_clock::time_point transferStart{};  // the epoch until the transfer starts
    int exitCode = 0;     // once Finished
    std::string result;   // once Finished: the result text, UTF-8, one line
  };

  void setPhase(Phase phase);
  void setPercent(int percent);
  void setIdentity(const std::string& utf8);
  // The run has ended with this outcome; the display shows it at once.
  void finish(int exitCode, const std::string& utf8Result);
  Snapshot snapshot() const;

 private:
  mutable std::mutex mutex_;
  Snapshot snapshot_;
};

struct Answers {
  bool allowSameVersion = false;
  bool allowOlder = false;
};

class ConsoleHost final : public Host {
 public:
  // `interrupted` is the process-wide Ctrl-C flag; `check` runs inside every
  // wait and may end the run with stopRun.
  ConsoleHost(Session& session, Answers answers, RunStatus& status, const std::atomic<bool>& interrupted);

  void setWatch(std::function<void()> check) { watch_ = std::move(check); }
  // Ends the run the way the stop button does: running flag 0 and the bridge
  // disconnected, so the engine unwinds from its current wait.
  void stopRun(StopReason reason);
  StopReason stopReason() const { return stopReason_; }
  // Every error box's text, in order, joined by line ends (GBK).
  const std::string& boxTexts() const { return boxes_; }
  // True once the run asked the machine to enter its loader (the start
  // request): from then on a failed run leaves the machine there.
  bool loaderEntered() const { return loaderEntered_; }

  void pumpWait(int32_t microseconds) override;
  std::string text(ControlId id) override;
  void setText(ControlId id, const std::string& text) override;
  void appendText(ControlId id, const std::string& text) override;
  void enable(ControlId, bool) override {}
  void show(ControlId id, bool visible) override;
  void focus(ControlId) override {}
  void setProgress(int position) override;
  int progress() override { return progress_; }
  int baudIndex() override { return baudIndex_; }
  void setBaudIndex(int index) { baudIndex_ = index; }
  std::string windowTitle() override { return title_; }
  int messageBox(const std::string& text, const std::string& caption, unsigned flags) override;
  void beep(uint32_t, uint32_t) override {}
  uint32_t tickCount() override;
  void armReplyTimer(uint32_t intervalMs) override;
  void stopClock() override {}
  void startClock() override {}
  void setStatusPart(int, const std::string&) override {}
  void bringToFront() override {}
  std::optional<std::string> chooseOpenFile() override { return std::nullopt; }
  Bytes readFileExclusive(const std::string&) override { return {}; }

 private:
  using Clock = std::chrono::steady_clock;

  Session& session_;
  Answers answers_;
  RunStatus& status_;
  const std::atomic<bool>& interrupted_;
  std::function<void()> watch_;
  StopReason stopReason_ = StopReason::None;
  std::map<ControlId, std::string> texts_;
  std::string boxes_;
  std::string title_;
  int progress_ = 0;
  bool loaderEntered_ = false;
  // The completion's wait before its beep: there is no beep without a window.
  bool beforeBeep_ = false;
  int baudIndex_ = kOpeningBaudIndex;
  bool timerArmed_ = false;
  Clock::duration timerInterval_{};
  Clock::time_point timerDue_{};
};

}  // namespace veltrin::mubtool
