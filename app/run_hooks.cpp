/*
 * Routes the shell's command hooks to the package and run commands on one shared Session.
 * setSession must supply that Session before any hook fires, because each hook dereferences it.
 */
#include "app/run_hooks.h"

#include "package/open_package.h"
#include "upgrade/run_control.h"
#include "upgrade/win32/hotkey_service.h"

namespace veltrin::shell {

namespace {
Session* g_session = nullptr;
}

void setSession(Session& session) { g_session = &session; }

void openPackageHook(Shell&) { openPackage(*g_session); }

void upgradeHook(Shell&) { upgradeCommand(*g_session); }
void modelCheckHook(Shell&) { modelCheckCommand(*g_session); }
void f8Hook(Shell&) { f8Command(*g_session); }

void registerF8(void (*handler)(int32_t), uint32_t virtualKey) { registerHotkey(handler, virtualKey, 0, 0); }

}  // namespace veltrin::shell
