#include "link/connect.h"
#include "upgrade/run_control.h"
#include "upgrade/loader_codes.h"
#include "upgrade/run_limits.h"
#include "upgrade/upgrade_texts.h"
#include "upgrade/upgrade_run.h"

namespace veltrin {

using namespace upgrade_texts;

// Starts an upgrade when the button reads "升级(F8)", otherwise stops the one
// going on (this call then runs inside one of that run's waits). The closing
// steps run after both; repeating them changes nothing.
void upgradeCommand(Session& s) {
  if (s.state.packageLoaded == 0) return;
  if (s.host.text(kUpgradeButton) == kUpgradeIdleCaption) {
    s.state.running = 1;
    s.host.setText(kUpgradeButton, kStopCaption);
    s.host.enable(kModelCheckButton, false);
    // The run flashes this copy: a package opened while it connects or runs
    // cannot change the image or the identity it answers with.
    const PackageRecord package = s.state.package;
    if (connectAndIdentify(s)) runUpgrade(s, package);
  } else if (s.state.running == 1) {
    // A run that completed cleared the flag itself: it stays completed.
    s.host.setText(kMessagePanel, kUpgradeStopped);
  }
  s.host.show(kProgressBar, false);
  s.host.show(kPercentLabel, false);
  s.host.startClock();
  for (ControlId id : {kOpenFileButton, kBaudRateList, kModelCheckButton, kUpgradeButton})
    s.host.enable(id, true);
  s.host.focus(kUpgradeButton);
  s.state.running = 0;
  s.host.setText(kUpgradeButton, kUpgradeIdleCaption);
  s.bridge.disconnectBridge(&s.state.descriptor);
}

// F8 during a model check is ignored: an upgrade started inside the check's
// waits would share its bridge, and the check would then go on over a
// disconnected line.
void f8Command(Session& s) {
  if (s.state.packageLoaded == 0) return;
  if (s.host.text(kModelCheckButton) != kModelCheckIdleCaption) return;
  s.host.bringToFront();
  upgradeCommand(s);
}

}  // namespace veltrin
