#include "app/open_within_memory.h"

#include <new>

#include "package/package_texts.h"

namespace veltrin {

void openWithinMemory(Session& session, const std::function<void()>& open) {
  try {
    open();
    return;
  } catch (const std::bad_alloc&) {
    // What the load held is released by now; the report needs little.
  }
  session.state.packageLoaded = 0;
  Host& host = session.host;
  host.enable(kUpgradeButton, false);
  host.enable(kModelCheckButton, false);
  host.setText(kMessagePanel, kMsgReadFailed);
  host.messageBox(kMsgIllegalOrDamaged, host.windowTitle(), kMbOk | kMbIconError);
}

}  // namespace veltrin
