#pragma once
// The open-package command (button 1022, menu 10002).
#include "core/program_state.h"

namespace veltrin {

void openPackage(Session& session);

}  // namespace veltrin
