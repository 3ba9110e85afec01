/*
 * Calls the library's connect. After a failed attempt it first waits out the library's spacing in
 * short, message-serving waits, so a stop served during the wait skips the attempt. In that case
 * it returns the previous failure's code. Each call records its own start and outcome for the next
 * call.
 */
#include "app/connect_pacing.h"

#include <algorithm>

namespace veltrin {

uint32_t ConnectPacing::connect(Session& session, ConnectBridgeFn libraryConnect, BridgeDescriptor* descriptor,
                                int32_t deviceNumber) {
  Host& host = session.host;
  if (lastFailed_) {
    for (;;) {
      // Unsigned: a tick count that wrapped still gives the time since.
      const uint32_t since = host.tickCount() - lastStartMs_;
      if (since >= kFailedOpenSpacingMs) break;
      if (session.state.running != 1) return lastCode_;
      // With 7 ms left the slice is 7; with more than kPacingSliceMs left it is 10. pumpWait
      // receives the slice multiplied by 1000.
      const uint32_t slice = std::min(kFailedOpenSpacingMs - since, kPacingSliceMs);
      host.pumpWait(static_cast<int32_t>(slice * 1000));
    }
    // The last wait may have served a stop, and then no attempt is made.
    if (session.state.running != 1) return lastCode_;
  }
  // Taken before the call, so the next spacing counts from the moment this attempt began.
  const uint32_t startMs = host.tickCount();
  const uint32_t code = libraryConnect(descriptor, deviceNumber);
  lastFailed_ = code != kBridgeOk;
  lastCode_ = code;
  lastStartMs_ = startMs;
  return code;
}

}  // namespace veltrin
