#include "tools/console_host.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "tools/console_text.h"
#include "upgrade/loader_codes.h"
#include "upgrade/run_limits.h"
#include "upgrade/upgrade_texts.h"

namespace veltrin::mubtool {

void RunStatus::setPhase(Phase phase) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (phase == Phase::Transferring && snapshot_.phase != Phase::Transferring)
    snapshot_.transferStart = std::chrono::steady_clock::now();
  snapshot_.phase = phase;
}

void RunStatus::setPercent(int percent) {
  const std::lock_guard<std::mutex> lock(mutex_);
  snapshot_.percent = percent;
}

void RunStatus::setIdentity(const std::string& utf8) {
  const std::lock_guard<std::mutex> lock(mutex_);
  snapshot_.identity = utf8;
}

void RunStatus::finish(int exitCode, const std::string& utf8Result) {
  const std::lock_guard<std::mutex> lock(mutex_);
  snapshot_.phase = Phase::Finished;
  snapshot_.exitCode = exitCode;
  snapshot_.result = utf8Result;
}

RunStatus::Snapshot RunStatus::snapshot() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return snapshot_;
}

ConsoleHost::ConsoleHost(Session& session, Answers answers, RunStatus& status,
                         const std::atomic<bool>& interrupted)
    : session_(session),
      answers_(answers),
      status_(status),
      interrupted_(interrupted),
      // The run reads the captions as the buttons' states.
      texts_{{kUpgradeButton, upgrade_texts::kStopCaption},
             {kModelCheckButton, upgrade_texts::kModelCheckIdleCaption},
             {kCounterField, "0"}} {}

void ConsoleHost::stopRun(StopReason reason) {
  if (stopReason_ == StopReason::None) stopReason_ = reason;
  session_.state.running = 0;
  session_.bridge.disconnectBridge(&session_.state.descriptor);
}

namespace {

// At least `microseconds` pass before it returns. A sleep alone is not
// enough: with the Windows thread library a sleep under a millisecond returns
// at once, and the run's settle after each reply (which lets a doubled reply
// arrive before the buffer is cleared) must really last.
void waitAtLeast(int32_t microseconds) {
  if (microseconds <= 0) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
  std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
  while (std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

}  // namespace

void ConsoleHost::pumpWait(int32_t microseconds) {
  if (beforeBeep_) beforeBeep_ = false;
  else waitAtLeast(microseconds);
  if (interrupted_ && stopReason_ == StopReason::None) stopRun(StopReason::Interrupted);
  if (watch_ && stopReason_ == StopReason::None) watch_();
  if (!timerArmed_) return;
  // Ticks repeat every interval, like a window timer: a late wait sees one.
  const Clock::time_point now = Clock::now();
  if (now < timerDue_) return;
  session_.state.timedOut = 1;
  while (timerDue_ <= now) timerDue_ += timerInterval_;
}

std::string ConsoleHost::text(ControlId id) {
  const auto found = texts_.find(id);
  return found == texts_.end() ? std::string() : found->second;
}

void ConsoleHost::setText(ControlId id, const std::string& text) { texts_[id] = text; }

void ConsoleHost::appendText(ControlId id, const std::string& text) {
  texts_[id] += text;
  if (id != kMessagePanel) return;
  // The panel's texts mark the run's steps: the start request goes out
  // right after its text, and the completion's text comes just before the
  // wait that leads to the beep.
  if (text == upgrade_texts::kStarting) loaderEntered_ = true;
  if (text.rfind(upgrade_texts::kCompletedPrefix, 0) == 0) beforeBeep_ = true;
}

void ConsoleHost::show(ControlId id, bool visible) {
  if (id == kProgressBar && visible) status_.setPhase(RunStatus::Phase::Transferring);
}

void ConsoleHost::setProgress(int position) {
  progress_ = std::clamp(position, 0, 100);
  status_.setPercent(progress_);
}

int ConsoleHost::messageBox(const std::string& text, const std::string&, unsigned flags) {
  if ((flags & 0x0F) == kMbYesNo) {
    if (text == upgrade_texts::kSameVersionQuestion) return answers_.allowSameVersion ? kIdYes : kIdNo;
    if (text == upgrade_texts::kOlderVersionQuestion) return answers_.allowOlder ? kIdYes : kIdNo;
    return kIdNo;  // a question no flag answers is declined
  }
  if (!boxes_.empty()) {
    boxes_.push_back('\r');
    boxes_.push_back('\n');
  }
  boxes_.append(text);
  return kIdOk;
}

uint32_t ConsoleHost::tickCount() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
  return static_cast<uint32_t>(ms.count());
}

void ConsoleHost::armReplyTimer(uint32_t intervalMs) {
  timerArmed_ = intervalMs > 0;
  timerInterval_ = std::chrono::milliseconds(intervalMs);
  timerDue_ = Clock::now() + timerInterval_;
}

}  // namespace veltrin::mubtool
