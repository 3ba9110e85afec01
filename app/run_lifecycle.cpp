/*
 * Tracks how deeply run commands are nested, whether a package open is in progress, whether a
 * close question is up and whether an exit is confirmed. It answers each window event with what
 * the window may do next.
 */
#include "app/run_lifecycle.h"

namespace veltrin::app {

bool RunLifecycle::beginCommand() {
  if (opening_ || exitPending_) return false;
  ++depth_;
  return true;
}

bool RunLifecycle::endCommand() {
  // Never drops below zero, so an end without a matching begin leaves the count alone.
  if (depth_ > 0) --depth_;
  return depth_ == 0 && exitPending_;
}

bool RunLifecycle::beginOpen() {
  if (depth_ > 0 || opening_ || exitPending_) return false;
  opening_ = true;
  return true;
}

CloseStep RunLifecycle::closeRequested() {
  if (asking_ || exitPending_) return CloseStep::Ignore;
  // With no command on the stack, the exit needs no question.
  if (depth_ == 0) return CloseStep::ExitNow;
  asking_ = true;
  return CloseStep::Ask;
}

CloseAnswerStep RunLifecycle::closeAnswered(bool yes) {
  // Cleared on either answer, so a later close can ask again. The run may have ended while the
  // question was up, which leaves depth_ at zero and makes the exit immediate.
  asking_ = false;
  if (!yes) return CloseAnswerStep::None;
  if (depth_ == 0) return CloseAnswerStep::ExitNow;
  exitPending_ = true;
  return CloseAnswerStep::StopThenExit;
}

}  // namespace veltrin::app
