#pragma once
// Shorthands for the connection's protocol tests.
#include <algorithm>
#include <string>
#include <vector>

#include "link/link_texts.h"
#include "testsupport/sim_rig.h"

namespace veltrin::linktest {

using testsupport::BridgeCall;
using testsupport::SimRig;

inline const std::string kStop = "停止";
inline const std::string kModelCheckIdle = "型号检测";
inline const std::string kModelCheckStopped = "型号检测被停止！";

inline size_t writesOf(const SimRig& rig, const Bytes& block) {
  const auto writes = rig.bridge.writes();
  return static_cast<size_t>(std::count(writes.begin(), writes.end(), block));
}

inline bool wrote(const SimRig& rig, const Bytes& block) { return writesOf(rig, block) > 0; }

inline std::optional<Bytes> lastWrite(const SimRig& rig) {
  const auto writes = rig.bridge.writes();
  if (writes.empty()) return std::nullopt;
  return writes.back();
}

// The test plays the model-check button: the stop is a second click while
// the caption reads "停止".
inline void pressedModelCheck(SimRig& rig) {
  rig.host.setText(kModelCheckButton, kStop);
  rig.host.enable(kUpgradeButton, false);
}

}  // namespace veltrin::linktest
