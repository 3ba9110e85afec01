/*
 * Binds the window's commands to the one session set at start-up. The run commands pass through
 * the run guard, and after each one, if the session is no longer running, a question left open is
 * answered No. Opening a package passes through the open guard and the within-memory wrapper,
 * using the shared trust policy. setSession must run before any hook or currentSession, since the
 * pointer starts null.
 */
#include "app/win32/run_hooks.h"

#include "app/open_within_memory.h"
#include "app/win32/package_trust_policy.h"
#include "app/win32/run_guard.h"
#include "app/win32/win32_host.h"
#include "package/open_package.h"
#include "upgrade/run_control.h"
#include "upgrade/loader_codes.h"
#include "upgrade/run_limits.h"
#include "upgrade/upgrade_texts.h"
#include "upgrade/win32/hotkey_service.h"

namespace veltrin::app {

namespace {
Session* g_session = nullptr;
}

void setSession(Session& session) { g_session = &session; }
Session& currentSession() { return *g_session; }

void openPackageHook(Shell&) {
  openGuarded([] { openWithinMemory(*g_session, [] { openPackage(*g_session, &packageTrustPolicy()); }); });
}

namespace {
// After a command served inside a run's wait (or its question): when it
// stopped the run, a question the run is waiting on is answered No.
void closeQuestionOfStoppedRun() {
  if (g_session->state.running == 0) answerOpenQuestionNo();
}
}  // namespace

void upgradeHook(Shell& shell) {
  runGuarded(shell, [] { upgradeCommand(*g_session); });
  closeQuestionOfStoppedRun();
}
void modelCheckHook(Shell& shell) {
  runGuarded(shell, [] { modelCheckCommand(*g_session); });
  closeQuestionOfStoppedRun();
}
void f8Hook(Shell& shell) {
  runGuarded(shell, [] { f8Command(*g_session); });
  closeQuestionOfStoppedRun();
}

void stopRunHook(Shell& shell) {
  // A button whose caption differs from its idle caption belongs to the run going on, and calling
  // its command again stops that run; the model check is tested first.
  if (shell.modelCheck.text() != upgrade_texts::kModelCheckIdleCaption) {
    modelCheckCommand(*g_session);
  } else if (shell.upgrade.text() != upgrade_texts::kUpgradeIdleCaption) {
    upgradeCommand(*g_session);
  }
  closeQuestionOfStoppedRun();
}

void registerF8(void (*handler)(int32_t), uint32_t virtualKey) { registerHotkey(handler, virtualKey, 0, 0); }

}  // namespace veltrin::app
