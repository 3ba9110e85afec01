#pragma once
// Time-outs, waits and failure limits of the upgrade run and run control.
#include <cstdint>

namespace veltrin::upgrade_limits {

inline constexpr uint32_t kIdentityReplyTimeoutMs = 2000;  // wait for 'C' after the last request
// The whole identity exchange, however often the machine asks: past it the
// run fails as a communication failure.
inline constexpr uint32_t kIdentityExchangeLimitMs = 10000;
// A data frame's reply is waited for in slices of 1000 ms; a reply later
// than four slices never comes: the run fails rather than guess. Every frame
// has its own window; the NAK limits below count NAKs only.
inline constexpr uint32_t kReplySliceMs = 1000;
inline constexpr uint32_t kReplyWindowSlices = 4;
inline constexpr uint32_t kBitsPerByte = 10;  // start, 8 data, stop
// A reply seen this many half byte times before its frame can be through
// the line still counts: room for the clocks of the program and the line.
inline constexpr uint32_t kReplyRoomHalfBytes = 3;
// Before the end marker the line stays silent for the adapter's latency (an
// FTDI adapter's default timer) plus twice the longest reply delay of the
// run, and never less than a tenth of a second: a reply still owed means a
// frame was credited with another's reply.
inline constexpr uint32_t kAdapterLatencyAllowanceMs = 16;
inline constexpr uint32_t kQuietDelayFactor = 2;
inline constexpr uint32_t kMinQuietBeforeEndMs = 100;
// Bytes read before each frame to see that no reply is waiting unasked.
inline constexpr int32_t kPendingReadBytes = 64;
inline constexpr int kMaxPendingReads = 4;
inline constexpr int32_t kPollWaitUs = 10;                  // yields to the message queue only
inline constexpr int32_t kBeforeBeepWaitUs = 500000;
inline constexpr uint32_t kBeepHz = 500;
inline constexpr uint32_t kBeepMs = 500;
inline constexpr int32_t kMaxConsecutiveFailures = 3;  // the fourth NAK in a row fails the run
inline constexpr int32_t kMaxTotalFailures = 10;       // the eleventh NAK in a run fails it
inline constexpr double kEndTolerance = 1e-7;
inline constexpr double kOlderVersionThreshold = 1e-7;
inline constexpr int kClockStatusPart = 1;

}  // namespace veltrin::upgrade_limits
