#pragma once
// Spaces failed opens. The program's connection loop asks for the device as
// fast as it can until one is there; each attempt searches the ports and
// opens one. After a failed attempt the next one starts no sooner than
// kFailedOpenSpacingMs after it, so the loop costs about 20 attempts a second
// while a device that appears is still found within one spacing.
#include <cstdint>

#include "core/bridge_api.h"

namespace veltrin::bridge {

class OpenPacer {
 public:
  // Milliseconds to wait, at `nowMs`, before the next attempt may start.
  uint64_t waitBeforeAttempt(uint64_t nowMs) const;
  // An attempt that started at `startMs` has ended.
  void attempted(uint64_t startMs, bool failed);

 private:
  bool lastFailed_ = false;
  uint64_t lastStartMs_ = 0;
};

}  // namespace veltrin::bridge
