#include "bridge/open_pacing.h"

namespace veltrin::bridge {

uint64_t OpenPacer::waitBeforeAttempt(uint64_t nowMs) const {
  if (!lastFailed_) return 0;
  // A clock that went back (or wrapped) is not waited for.
  if (nowMs < lastStartMs_) return 0;
  const uint64_t since = nowMs - lastStartMs_;
  return since >= kFailedOpenSpacingMs ? 0 : kFailedOpenSpacingMs - since;
}

void OpenPacer::attempted(uint64_t startMs, bool failed) {
  lastFailed_ = failed;
  lastStartMs_ = startMs;
}

}  // namespace veltrin::bridge
