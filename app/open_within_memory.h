#pragma once
// The open-package command's edge. A package is outside data: whatever part
// of its load runs out of memory, the command ends the way an illegal or
// damaged file ends it (panel "读取文件失败。.", the file's box), with no
// package loaded, rather than ending the program.
#include <functional>

#include "core/program_state.h"

namespace veltrin {

void openWithinMemory(Session& session, const std::function<void()>& open);

}  // namespace veltrin
