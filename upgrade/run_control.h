#pragma once
// The commands that start and stop the two long operations. A button's
// caption is its state: "升级(F8)" / "停止" and "型号检测" / "停止".
#include "core/program_state.h"

namespace veltrin {

void upgradeCommand(Session& session);     // click on kUpgradeButton, and the F8 command
void modelCheckCommand(Session& session);  // click on kModelCheckButton
void f8Command(Session& session);          // F8 anywhere, handed to the UI thread

}  // namespace veltrin
