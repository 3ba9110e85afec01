#pragma once
// The Host on a virtual clock. It keeps the window's controls in maps, logs
// every message-panel operation, message box, beep and progress change,
// answers message boxes and the open-file dialog from scripts, and runs
// scheduled actions (a stop click, a close request) inside pumpWait when
// they fall due, the way window messages are dispatched inside a real wait.
//
// Initial state is the main window right after start-up: title
// "Veltrin升级工具v1.1", 1029 "升级(F8)" disabled, 1027 "型号检测",
// 1022 "打开文件", 1028 "清零", counter "0", percent label "100%" and the
// progress bar hidden, baud-rate index 3, status part 0 "VeltrinCorp", the
// clock running and the reply timer running with the shortest period.
//
// Unscripted answers: a Yes/No box answers Yes, any other box OK; the
// open-file dialog is cancelled.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/program_state.h"
#include "testsupport/virtual_clock.h"

namespace veltrin::testsupport {

struct PanelOp {
  enum class Kind { Replace, Append };
  Kind kind;
  std::string text;
  uint64_t atUs;
};

struct MessageBoxRecord {
  std::string text;
  std::string caption;
  unsigned flags;
  int answer;
  uint64_t atUs;
};

struct BeepRecord {
  uint32_t frequencyHz;
  uint32_t durationMs;
  uint64_t atUs;
};

class TestHost : public Host {
 public:
  // Windows never runs a user-interface timer faster than every 10 ms.
  static constexpr uint32_t kMinTimerMs = 10;
  // A run that goes on this long in virtual time is stopped (running := 0)
  // so that a faulty loop ends the test instead of hanging it.
  static constexpr uint64_t kDefaultLimitUs = 3600ull * 1000 * 1000;

  TestHost(VirtualClock& clock, ProgramState& state);

  // --- Host ---------------------------------------------------------------
  void pumpWait(int32_t microseconds) override;
  std::string text(ControlId id) override;
  void setText(ControlId id, const std::string& text) override;
  void appendText(ControlId id, const std::string& text) override;
  void enable(ControlId id, bool enabled) override;
  void show(ControlId id, bool visible) override;
  void focus(ControlId id) override;
  void setProgress(int position) override;
  int progress() override;
  int baudIndex() override;
  std::string windowTitle() override;
  int messageBox(const std::string& text, const std::string& caption, unsigned flags) override;
  void beep(uint32_t frequencyHz, uint32_t durationMs) override;
  uint32_t tickCount() override;
  uint64_t microseconds() override { return clock_.nowUs(); }
  void armReplyTimer(uint32_t intervalMs) override;
  void stopClock() override;
  void startClock() override;
  void setStatusPart(int part, const std::string& text) override;
  void bringToFront() override;
  std::optional<std::string> chooseOpenFile() override;
  Bytes readFileExclusive(const std::string& path) override;

  // --- scripting ----------------------------------------------------------
  // Runs `action` inside the first pumpWait that reaches virtual time `atUs`.
  void at(uint64_t atUs, std::function<void()> action);
  // Runs `action` once, inside the first pumpWait in which `condition` holds.
  void when(std::function<bool()> condition, std::function<void()> action);
  void answerNextBox(int answer);
  void answerNextOpenFile(std::optional<std::string> path);
  void putFile(const std::string& path, const Bytes& contents);
  void setBaudIndex(int index) { baudIndex_ = index; }
  void setWindowTitle(const std::string& title) { title_ = title; }
  void setLimitUs(uint64_t limitUs) { limitUs_ = limitUs; }
  // Lean: no log of every wait, progress step and timer arming (long soaks
  // run millions of waits); the panel, boxes and beeps are still logged.
  void setLean(bool lean) { lean_ = lean; }

  // --- inspection ---------------------------------------------------------
  bool isEnabled(ControlId id) const;
  bool isVisible(ControlId id) const;
  std::optional<ControlId> focused() const { return focused_; }
  std::string panelText() const { return textOf(kMessagePanel); }
  const std::vector<PanelOp>& panelLog() const { return panelLog_; }
  // The texts that replaced the panel's whole content, in order.
  std::vector<std::string> panelReplacements() const;
  const std::vector<MessageBoxRecord>& boxes() const { return boxes_; }
  const std::vector<BeepRecord>& beeps() const { return beeps_; }
  const std::vector<int>& progressHistory() const { return progressHistory_; }
  bool clockRunning() const { return clockRunning_; }
  std::string statusPart(int part) const;
  const std::vector<uint32_t>& replyTimerArms() const { return replyTimerArms_; }
  const std::vector<int32_t>& pumpWaits() const { return pumpWaits_; }
  int bringToFrontCount() const { return bringToFrontCount_; }
  int openFileDialogs() const { return openFileDialogs_; }
  bool limitHit() const { return limitHit_; }
  std::string textOf(ControlId id) const;

 private:
  struct Scheduled {
    uint64_t atUs;
    std::function<void()> action;
  };
  struct Conditional {
    std::function<bool()> condition;
    std::function<void()> action;
  };

  void dispatchDue();
  std::optional<uint64_t> nextEventUs() const;

  VirtualClock& clock_;
  ProgramState& state_;
  std::map<int, std::string> texts_;
  std::map<int, bool> enabled_;
  std::map<int, bool> visible_;
  std::optional<ControlId> focused_;
  std::string title_;
  int baudIndex_ = 3;
  int progress_ = 0;
  std::vector<int> progressHistory_;
  std::vector<PanelOp> panelLog_;
  std::vector<MessageBoxRecord> boxes_;
  std::deque<int> boxAnswers_;
  std::vector<BeepRecord> beeps_;
  bool clockRunning_ = true;
  std::map<int, std::string> statusParts_;
  uint32_t timerIntervalMs_ = kMinTimerMs;
  uint64_t nextTickUs_ = kMinTimerMs * 1000ull;
  std::vector<uint32_t> replyTimerArms_;
  std::vector<int32_t> pumpWaits_;
  std::vector<Scheduled> scheduled_;
  std::vector<Conditional> conditionals_;
  std::deque<std::optional<std::string>> openFileAnswers_;
  std::map<std::string, Bytes> files_;
  int bringToFrontCount_ = 0;
  int openFileDialogs_ = 0;
  uint64_t limitUs_ = kDefaultLimitUs;
  bool limitHit_ = false;
  bool lean_ = false;
};

}  // namespace veltrin::testsupport
