#pragma once
// The library spaces a connect that follows a failed one (kFailedOpenSpacingMs),
// and would spend that spacing asleep inside the call, where the window's
// messages wait: a stop, F8 or close would be served only afterwards. The
// program waits out the spacing itself before it calls, in its own
// message-serving wait, in slices of at most kPacingSliceMs; the library
// then finds (almost) nothing left to wait. A stop served meanwhile ends the
// wait, and no attempt is made.
#include <cstdint>

#include "core/program_state.h"

namespace veltrin {

inline constexpr uint32_t kPacingSliceMs = 10;

class ConnectPacing {
 public:
  // The library's connect, after the spacing; with the run stopped during
  // the spacing, the last failure's code without an attempt.
  uint32_t connect(Session& session, ConnectBridgeFn libraryConnect, BridgeDescriptor* descriptor,
                   int32_t deviceNumber);

 private:
  bool lastFailed_ = false;
  uint32_t lastCode_ = kBridgeOk;
  uint32_t lastStartMs_ = 0;
};

}  // namespace veltrin
