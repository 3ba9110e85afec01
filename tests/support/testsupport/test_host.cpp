/*
 * Implements the Host against a virtual clock. Control texts, enabled flags and visible flags live
 * in maps, and a control with no entry reads as empty text, enabled and visible. Time passes only
 * through the clock. pumpWait is the only call that runs due and conditional actions, delivers
 * reply-timer ticks into state.timedOut and applies the run limit. Beeps and file reads also move
 * the clock, but they dispatch nothing themselves. Message-box and open-file answers come from
 * first-in-first-out queues, with fixed defaults once a queue is empty.
 */
#include "testsupport/test_host.h"

#include <algorithm>

namespace veltrin::testsupport {

// The first tick is placed one shortest period after the clock's current time, not at the field's
// default, so a host built on an advanced clock does not tick at once.
TestHost::TestHost(VirtualClock& clock, ProgramState& state)
    : clock_(clock),
      state_(state),
      texts_{{kUpgradeButton, std::string("升级(F8)")},
             {kModelCheckButton, std::string("型号检测")},
             {kOpenFileButton, std::string("打开文件")},
             {kClearButton, std::string("清零")},
             {kCounterField, std::string("0")},
             {kPercentLabel, std::string("100%")}},
      enabled_{{kUpgradeButton, false}},
      visible_{{kProgressBar, false}, {kPercentLabel, false}},
      title_(std::string("Veltrin升级工具v1.1")),
      statusParts_{{0, std::string("VeltrinCorp")}},
      nextTickUs_(clock.nowUs() + kMinTimerMs * 1000ull) {}

// --- waiting ---------------------------------------------------------------

void TestHost::dispatchDue() {
  // Scheduled actions in time order; each is removed before it runs, since
  // it may wait (and so dispatch) itself.
  for (;;) {
    // The earliest entry is searched for again each round because an action may add entries.
    // min_element returns the first of equal times, so actions scheduled for the same time run in
    // the order they were added.
    auto due = std::min_element(scheduled_.begin(), scheduled_.end(),
                                [](const Scheduled& a, const Scheduled& b) { return a.atUs < b.atUs; });
    if (due == scheduled_.end() || due->atUs > clock_.nowUs()) break;
    // The action is moved out and erased before it runs. A pumpWait inside it dispatches again,
    // and would otherwise find and run the same entry a second time.
    auto action = std::move(due->action);
    scheduled_.erase(due);
    action();
  }
  // Conditions are checked after the timed actions of this moment, so they see what those actions
  // changed.
  for (size_t i = 0; i < conditionals_.size();) {
    if (!conditionals_[i].condition()) {
      ++i;
      continue;
    }
    auto action = std::move(conditionals_[i].action);
    conditionals_.erase(conditionals_.begin() + static_cast<std::ptrdiff_t>(i));
    action();
    // The scan restarts from the front because the action may have made an earlier condition true
    // or changed the list.
    i = 0;
  }
  // Overdue ticks are coalesced into one, as the message queue does.
  if (nextTickUs_ <= clock_.nowUs()) {
    // The flag is set once however many periods have passed. For example, with a 1000 ms period,
    // the next tick due at 1 s and the time now 2.5 s, the loop below moves the next tick to 3 s.
    state_.timedOut = 1;
    const uint64_t period = timerIntervalMs_ * 1000ull;
    while (nextTickUs_ <= clock_.nowUs()) nextTickUs_ += period;
  }
  // running is cleared only the first time the limit is reached.
  if (clock_.nowUs() >= limitUs_ && !limitHit_) {
    limitHit_ = true;
    state_.running = 0;
  }
}

// The result is the earliest of the next tick and every scheduled time. Conditionals have no time,
// so they are checked only at these events and at the start of a wait.
std::optional<uint64_t> TestHost::nextEventUs() const {
  std::optional<uint64_t> next = nextTickUs_;
  for (const auto& s : scheduled_) next = std::min(*next, s.atUs);
  return next;
}

void TestHost::pumpWait(int32_t microseconds) {
  if (!lean_) pumpWaits_.push_back(microseconds);
  // A negative wait counts as zero. The target is fixed before dispatching, so time that actions
  // use up does not lengthen the wait. For example, pumpWait(200) at 99 µs has target 299: actions
  // at 100 and 250 run at their own times, and the clock ends at 299.
  const uint64_t target = clock_.nowUs() + static_cast<uint64_t>(std::max(microseconds, 0));
  dispatchDue();
  for (;;) {
    const auto next = nextEventUs();
    if (!next || *next > target) break;
    clock_.advanceTo(*next);
    dispatchDue();
  }
  // advanceTo never goes back, so if an action ran past the target, the clock stays there.
  clock_.advanceTo(target);
}

// --- controls --------------------------------------------------------------

std::string TestHost::textOf(ControlId id) const {
  const auto it = texts_.find(id);
  return it == texts_.end() ? std::string() : it->second;
}

std::string TestHost::text(ControlId id) { return textOf(id); }

void TestHost::setText(ControlId id, const std::string& text) {
  texts_[id] = text;
  if (id == kMessagePanel) panelLog_.push_back({PanelOp::Kind::Replace, text, clock_.nowUs()});
}

void TestHost::appendText(ControlId id, const std::string& text) {
  texts_[id] += text;
  if (id == kMessagePanel) panelLog_.push_back({PanelOp::Kind::Append, text, clock_.nowUs()});
}

void TestHost::enable(ControlId id, bool enabled) { enabled_[id] = enabled; }
void TestHost::show(ControlId id, bool visible) { visible_[id] = visible; }
void TestHost::focus(ControlId id) { focused_ = id; }

bool TestHost::isEnabled(ControlId id) const {
  const auto it = enabled_.find(id);
  // Only the upgrade button starts with an entry, and it is disabled.
  return it == enabled_.end() || it->second;
}

bool TestHost::isVisible(ControlId id) const {
  const auto it = visible_.find(id);
  return it == visible_.end() || it->second;
}

std::vector<std::string> TestHost::panelReplacements() const {
  std::vector<std::string> out;
  for (const auto& op : panelLog_) {
    if (op.kind == PanelOp::Kind::Replace) out.push_back(op.text);
  }
  return out;
}

void TestHost::setProgress(int position) {
  progress_ = std::clamp(position, 0, 100);
  if (!lean_) progressHistory_.push_back(progress_);
}

int TestHost::progress() { return progress_; }
int TestHost::baudIndex() { return baudIndex_; }
std::string TestHost::windowTitle() { return title_; }

// --- boxes, sound, time ----------------------------------------------------

int TestHost::messageBox(const std::string& text, const std::string& caption, unsigned flags) {
  // The low four bits of flags select the button set. Yes/No defaults to Yes and any other box
  // defaults to OK. A scripted answer is used whatever the box type.
  int answer = (flags & 0x0F) == kMbYesNo ? kIdYes : kIdOk;
  if (!boxAnswers_.empty()) {
    answer = boxAnswers_.front();
    boxAnswers_.pop_front();
  }
  boxes_.push_back({text, caption, flags, answer, clock_.nowUs()});
  return answer;
}

void TestHost::beep(uint32_t frequencyHz, uint32_t durationMs) {
  beeps_.push_back({frequencyHz, durationMs, clock_.nowUs()});
  // Due actions and ticks wait for the next pumpWait.
  clock_.advanceBy(uint64_t{durationMs} * 1000);  // Beep returns when the sound has ended
}

// Milliseconds, truncated to 32 bits.
uint32_t TestHost::tickCount() { return static_cast<uint32_t>(clock_.nowUs() / 1000); }

void TestHost::armReplyTimer(uint32_t intervalMs) {
  if (!lean_) replyTimerArms_.push_back(intervalMs);
  // The interval is clamped to the 10 ms minimum, so 0 becomes 10. The period restarts from now,
  // which drops any tick that was already due.
  timerIntervalMs_ = std::max(intervalMs, kMinTimerMs);
  nextTickUs_ = clock_.nowUs() + timerIntervalMs_ * 1000ull;
}

void TestHost::stopClock() { clockRunning_ = false; }
void TestHost::startClock() { clockRunning_ = true; }
void TestHost::setStatusPart(int part, const std::string& text) { statusParts_[part] = text; }

std::string TestHost::statusPart(int part) const {
  const auto it = statusParts_.find(part);
  return it == statusParts_.end() ? std::string() : it->second;
}

void TestHost::bringToFront() { ++bringToFrontCount_; }

// --- files -----------------------------------------------------------------

std::optional<std::string> TestHost::chooseOpenFile() {
  ++openFileDialogs_;
  // Every call is counted, even an unscripted one. An empty queue, or a scripted nullopt, means
  // the dialog was cancelled.
  if (openFileAnswers_.empty()) return std::nullopt;
  auto answer = openFileAnswers_.front();
  openFileAnswers_.pop_front();
  return answer;
}

Bytes TestHost::readFileExclusive(const std::string& path) {
  const auto it = files_.find(path);
  // A present file costs one 1000 µs pumpWait, so scheduled actions can run during a read.
  if (it == files_.end()) return {};  // the open fails before any wait
  pumpWait(1000);
  return it->second;
}

// --- scripting -------------------------------------------------------------

void TestHost::at(uint64_t atUs, std::function<void()> action) { scheduled_.push_back({atUs, std::move(action)}); }

// The condition has no time of its own. It is evaluated at each dispatch, and the action is
// removed once it has run.
void TestHost::when(std::function<bool()> condition, std::function<void()> action) {
  conditionals_.push_back({std::move(condition), std::move(action)});
}

void TestHost::answerNextBox(int answer) { boxAnswers_.push_back(answer); }
void TestHost::answerNextOpenFile(std::optional<std::string> path) { openFileAnswers_.push_back(std::move(path)); }
// Replaces any earlier contents for the same path.
void TestHost::putFile(const std::string& path, const Bytes& contents) { files_[path] = contents; }

}  // namespace veltrin::testsupport
