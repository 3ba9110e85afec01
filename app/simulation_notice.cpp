#include "app/simulation_notice.h"

namespace veltrin {

// Any answer but 0 counts as simulated: a marker shown once too often costs
// a glance, a missing one a machine left with its old firmware.
bool SimulationNotice::ask(BridgeDescriptor* descriptor) const {
  return isSimulated_ != nullptr && isSimulated_(descriptor) != 0;
}

void SimulationNotice::refresh(BridgeDescriptor* descriptor) { simulated_ = ask(descriptor); }

void SimulationNotice::connected(uint32_t code, BridgeDescriptor* descriptor) {
  if (code != kBridgeOk) return;
  simulated_ = ask(descriptor);
  markNextPanelText_ = simulated_;
}

std::string SimulationNotice::panelText(const std::string& text) {
  if (!markNextPanelText_) return text;
  markNextPanelText_ = false;
  return kSimulatedPanelLine + text;
}

}  // namespace veltrin
