#pragma once
// Result codes of BridgeMini.dll. 0 is success; 0xE0000003 and 0xE0000012
// are the two faults the program tells apart; the rest are "other faults".
#include <cstdint>

#include "core/bridge_api.h"

namespace veltrin::bridge {

inline constexpr uint32_t kOk = kBridgeOk;
// Opening: no matching adapter (or the named port does not exist), or the
// simulated cable is pulled.
inline constexpr uint32_t kNoDevice = kBridgeNoDevice;
// Opening: the port is held by another program.
inline constexpr uint32_t kDeviceInUse = kBridgeDeviceInUse;
// Opening: any other failure of CreateFile or of the port set-up.
inline constexpr uint32_t kOpenFailed = 0xE0000001u;
// A call that needs an open connection came while none was open.
inline constexpr uint32_t kNotConnected = 0xE0000004u;
// A null descriptor or buffer, a negative count, a mode block shorter than 2.
inline constexpr uint32_t kBadArgument = 0xE0000005u;
// The mode block's baud-rate index is outside 0..7; the port keeps its speed.
inline constexpr uint32_t kBadBaudIndex = 0xE0000006u;
// SetCommState, SetCommTimeouts or PurgeComm failed.
inline constexpr uint32_t kPortSetupFailed = 0xE0000007u;
// ReadFile or WriteFile failed (the adapter was pulled, or the simulated
// cable is out).
inline constexpr uint32_t kIoFailed = 0xE0000008u;
// Fewer bytes left within the write time-out than were asked for.
inline constexpr uint32_t kWriteTimedOut = 0xE0000009u;
// BridgeMini.ini names a back end or a machine setting that does not exist.
inline constexpr uint32_t kBadSettings = 0xE000000Au;

}  // namespace veltrin::bridge
