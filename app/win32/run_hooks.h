#pragma once
// The hooks of the commands that other modules serve: package loading, run
// control and the F8 registration.
#include <cstdint>

#include "app/win32/shell.h"

namespace veltrin::app {

// The session that every command works with; made once by main().
void setSession(Session& session);
Session& currentSession();

void openPackageHook(Shell& shell);
void upgradeHook(Shell& shell);
void modelCheckHook(Shell& shell);
void f8Hook(Shell& shell);
// Stops the upgrade or model check going on, as a click on its "停止" does.
void stopRunHook(Shell& shell);
void registerF8(void (*handler)(int32_t), uint32_t virtualKey);

}  // namespace veltrin::app
