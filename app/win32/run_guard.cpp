#include "app/win32/run_guard.h"

#include <memory>
#include <string>

#include "app/run_lifecycle.h"
#include "res/resource_ids.h"
#include "ui/gbk_text.h"
#include "ui/message_box.h"
#include "upgrade/loader_codes.h"
#include "upgrade/run_limits.h"
#include "upgrade/upgrade_texts.h"

namespace veltrin::app {

namespace {

// All of it lives on the user-interface thread: the run commands, the close
// handler and the question's answer all arrive there as window messages.
RunLifecycle g_lifecycle;
// A refused session end's reason is up until the run returns.
bool g_shutdownBlocked = false;
std::function<void()> g_exitSequence;
std::function<void()> g_stopRun;

// Open package is offered only when no run is on the stack: its button and
// its menu item are greyed together.
void offerOpen(Shell& shell, bool offered) {
  shell.openFile.enable(offered);
  EnableMenuItem(GetMenu(shell.mainWindow.handle()), IDM_OPEN, MF_BYCOMMAND | (offered ? MF_ENABLED : MF_GRAYED));
}

struct CloseQuestion {
  HWND window;
  std::string text;
  std::string caption;
};

// The question is shown on a thread of its own: a box on the user-interface
// thread would hold the run inside the wait that received the close, and the
// machine would be left waiting for its next block while the user reads.
// No is the default button, so a stray Enter leaves the run alone.
DWORD WINAPI askOnItsOwnThread(LPVOID parameter) {
  const std::unique_ptr<CloseQuestion> question(static_cast<CloseQuestion*>(parameter));
  const int answer =
      ui::showMessageBox(question->text, question->caption, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
  PostMessageW(question->window, answer == IDYES ? kCloseConfirmedMessage : kCloseDeclinedMessage, 0, 0);
  return 0;
}

void askAboutClose(Shell& shell) {
  const bool modelCheck = shell.modelCheck.text() != upgrade_texts::kModelCheckIdleCaption;
  auto* question = new CloseQuestion{shell.mainWindow.handle(),
                                     modelCheck ? kCloseDuringModelCheckQuestion : kCloseDuringUpgradeQuestion,
                                     shell.mainWindow.title()};
  HANDLE thread = CreateThread(nullptr, 0, askOnItsOwnThread, question, 0, nullptr);
  if (thread == nullptr) {
    // Without the question the run goes on, as after No.
    delete question;
    g_lifecycle.closeAnswered(false);
    return;
  }
  CloseHandle(thread);
}

void closeAnswered(Shell& shell, bool yes) {
  switch (g_lifecycle.closeAnswered(yes)) {
    case CloseAnswerStep::None:
      return;
    case CloseAnswerStep::ExitNow:
      g_exitSequence();
      return;
    case CloseAnswerStep::StopThenExit:
      // Handled inside a wait of the run, exactly like a click on "停止"; the
      // exit follows when the interrupted command has returned.
      g_stopRun();
      offerOpen(shell, false);
      return;
  }
}

}  // namespace

void guardRuns(Shell& shell, std::function<void()> exitSequence, std::function<void()> stopRun) {
  g_exitSequence = std::move(exitSequence);
  g_stopRun = std::move(stopRun);
  shell.mainWindow.onMessage(kCloseConfirmedMessage, [&shell] { closeAnswered(shell, true); });
  shell.mainWindow.onMessage(kCloseDeclinedMessage, [&shell] { closeAnswered(shell, false); });
}

void runGuarded(Shell& shell, const std::function<void()>& command) {
  if (!g_lifecycle.beginCommand()) return;
  offerOpen(shell, false);
  command();
  const bool exitNow = g_lifecycle.endCommand();
  // A stop nested in a run re-enables the open button while the run it
  // stopped is still unwinding.
  offerOpen(shell, !g_lifecycle.runGoingOn());
  if (g_shutdownBlocked && !g_lifecycle.runGoingOn()) {
    ShutdownBlockReasonDestroy(shell.mainWindow.handle());
    g_shutdownBlocked = false;
  }
  if (exitNow) g_exitSequence();
}

void openGuarded(const std::function<void()>& command) {
  if (!g_lifecycle.beginOpen()) return;
  command();
  g_lifecycle.endOpen();
}

bool sessionMayEnd(Shell& shell) {
  if (!g_lifecycle.runGoingOn()) return true;
  if (!g_shutdownBlocked) {
    g_shutdownBlocked =
        ShutdownBlockReasonCreate(shell.mainWindow.handle(), ui::gbkToWide(kShutdownBlockReason).c_str()) != FALSE;
  }
  return false;
}

bool closeRequested(Shell& shell) {
  switch (g_lifecycle.closeRequested()) {
    case CloseStep::ExitNow:
      g_exitSequence();
      break;
    case CloseStep::Ask:
      askAboutClose(shell);
      break;
    case CloseStep::Ignore:
      break;
  }
  return false;
}

}  // namespace veltrin::app
