#include "upgrade/headless_upgrade.h"

#include "link/connect.h"

namespace veltrin {

RunReport upgradeOnce(Session& session, const PackageRecord& package) {
  // The run reads the package only through this copy, whatever the caller
  // does with its own record meanwhile.
  const PackageRecord copy = package;
  RunReport report;
  session.state.running = 1;
  if (connectAndIdentify(session)) {
    report = runUpgrade(session, copy);
  } else {
    report.outcome = session.state.running == 1 ? RunOutcome::CommunicationFailed : RunOutcome::Stopped;
  }
  session.state.running = 0;
  session.bridge.disconnectBridge(&session.state.descriptor);
  return report;
}

}  // namespace veltrin
