#pragma once
// What the main window allows while a connection, upgrade or model check goes
// on. The run commands nest: a stop arrives inside a wait of the run it stops,
// on the same thread. While any command is on the stack no package may be
// opened (the run works on the package it started with, and a half-loaded one
// must never meet a run), and a close request is asked about first. A
// confirmed close stops the run and ends the program only once the
// interrupted command has returned, never from inside one of its waits.
namespace veltrin::app {

// What to do with a close request of the main window.
enum class CloseStep {
  ExitNow,  // nothing runs: the exit sequence
  Ask,      // a run goes on: ask the user, the answer comes back later
  Ignore,   // the question is already up, or the exit is already on its way
};

// What to do with the user's answer to the close question.
enum class CloseAnswerStep {
  None,          // No: the run goes on untouched
  ExitNow,       // Yes, and the run ended meanwhile: the exit sequence
  StopThenExit,  // Yes: stop the run; the exit follows when it has unwound
};

class RunLifecycle {
 public:
  // A run command (upgrade, model check, F8) is about to run. False when it
  // must not: a package is being opened, or a confirmed close is unwinding.
  bool beginCommand();
  // That command returned. True when it was the outermost one and a confirmed
  // close waits for it: the exit sequence is to run now.
  bool endCommand();
  bool runGoingOn() const { return depth_ > 0; }

  // Opening a package is about to start; false while a run goes on.
  bool beginOpen();
  void endOpen() { opening_ = false; }

  CloseStep closeRequested();
  CloseAnswerStep closeAnswered(bool yes);
  bool exitPending() const { return exitPending_; }

 private:
  int depth_ = 0;
  bool opening_ = false;
  bool asking_ = false;
  bool exitPending_ = false;
};

}  // namespace veltrin::app
