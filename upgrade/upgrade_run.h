#pragma once
// One upgrade after a successful connectAndIdentify: checks and questions,
// start request, identity exchange, block transfer, completion.
#include "core/program_state.h"

namespace veltrin {

bool runUpgrade(Session& session);

}  // namespace veltrin
