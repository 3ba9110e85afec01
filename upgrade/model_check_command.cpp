// The model check: connect and read the machine's identity, nothing more.
#include "link/connect.h"
#include "link/transport.h"
#include "upgrade/run_control.h"
#include "upgrade/loader_codes.h"
#include "upgrade/run_limits.h"
#include "upgrade/upgrade_texts.h"

namespace veltrin {

using upgrade_texts::kModelCheckIdleCaption;
using upgrade_texts::kModelCheckStopped;

void modelCheckCommand(Session& session) {
  Host& host = session.host;
  ProgramState& state = session.state;
  if (host.text(kModelCheckButton) == kModelCheckIdleCaption) {
    host.setText(kModelCheckButton, upgrade_texts::kStopCaption);
    host.enable(kUpgradeButton, false);
    connectAndIdentify(session);  // sets the running flag itself; its result is not used
  } else {
    host.setText(kMessagePanel, kModelCheckStopped);
  }
  // After the check, and on a stop from inside one of its waits.
  state.running = 0;
  writeBlock(session, {upgrade_codes::kCancel});  // fails harmlessly when nothing is open
  host.enable(kOpenFileButton, true);
  host.enable(kBaudRateList, true);
  if (state.packageLoaded == 1) host.enable(kUpgradeButton, true);
  host.setText(kModelCheckButton, kModelCheckIdleCaption);
  session.bridge.disconnectBridge(&state.descriptor);
}

}  // namespace veltrin
