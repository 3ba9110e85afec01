#pragma once
// The thin layer over the bridge library: block writes and counted reads whose
// time-outs scale with the byte count (written into the descriptor before
// every call), and the framed read. Waiting is the host's pumpWait.
#include <cstdint>

#include "core/bytes.h"
#include "core/program_state.h"

namespace veltrin {

inline constexpr int32_t kMsPerByte = 20;
inline constexpr int32_t kFrameHeaderTimeoutMs = 60;

// Sets the write time-out to size x 20 ms and writes; the library's result (0 = written).
uint32_t writeBlock(Session& session, const Bytes& block);
// Waits until everything written has left the system for the line (a write
// of no bytes, which the bridge takes as a drain); 0 when it has.
uint32_t drainOutput(Session& session);
// What has arrived already, at most n bytes, without waiting (read time-out 0).
Bytes readPending(Session& session, int32_t n);
// What arrived within n x 20 ms, at most n bytes.
Bytes readBytes(Session& session, int32_t n);
// The 3 header bytes and whatever of the L + 2 body bytes arrived; empty when
// fewer than 3 header bytes came within 60 ms.
Bytes readFrame(Session& session);

}  // namespace veltrin
