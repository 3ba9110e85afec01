#pragma once
// Time-outs, waits and failure limits of the upgrade run and run control.
#include <cstdint>

namespace veltrin::upgrade_limits {

inline constexpr uint32_t kIdentityReplyTimeoutMs = 2000;  // wait for 'C' after the last request
// A data frame's reply is waited for in slices of 1000 ms; a reply later
// than four slices never comes: the run fails rather than guess.
inline constexpr uint32_t kReplySliceMs = 1000;
// Room after a reply for a back-to-back repeat of it to arrive, in byte
// times at the line's speed, so the drop before the next frame takes it.
inline constexpr uint32_t kSettleByteTimes = 2;
inline constexpr uint32_t kBitsPerByte = 10;  // start, 8 data, stop
inline constexpr int32_t kPollWaitUs = 10;                  // yields to the message queue only
inline constexpr int32_t kBeforeBeepWaitUs = 500000;
inline constexpr uint32_t kBeepHz = 500;
inline constexpr uint32_t kBeepMs = 500;
inline constexpr int32_t kMaxConsecutiveFailures = 3;  // the fourth in a row fails the run
inline constexpr int32_t kMaxTotalFailures = 10;       // the eleventh in a run fails it
inline constexpr double kEndTolerance = 1e-7;
inline constexpr double kOlderVersionThreshold = 1e-7;
inline constexpr int kClockStatusPart = 1;

}  // namespace veltrin::upgrade_limits
