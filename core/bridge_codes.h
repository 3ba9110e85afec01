#pragma once
// Result codes of the bridge functions. 0 is success; kBridgeNoDevice and
// kBridgeDeviceInUse are the two faults the program tells apart; the rest are
// "other faults". BridgeMini.dll and mubtool's serial ports answer the same.
#include <cstdint>

namespace veltrin {

inline constexpr uint32_t kBridgeOk = 0;
// Opening: no matching adapter (or the named port does not exist), or the
// simulated cable is pulled.
inline constexpr uint32_t kBridgeNoDevice = 0xE0000003u;
// Opening: the port is held by another program.
inline constexpr uint32_t kBridgeDeviceInUse = 0xE0000012u;
// Opening: any other failure of the open or of the port set-up.
inline constexpr uint32_t kBridgeOpenFailed = 0xE0000001u;
// A call that needs an open connection came while none was open.
inline constexpr uint32_t kBridgeNotConnected = 0xE0000004u;
// A null descriptor or buffer, a negative count, a mode block shorter than 2.
inline constexpr uint32_t kBridgeBadArgument = 0xE0000005u;
// The mode block's baud-rate index is outside the baud-rate table; the port
// keeps its speed.
inline constexpr uint32_t kBridgeBadBaudIndex = 0xE0000006u;
// Setting the speed or the time-outs, or dropping received bytes, failed.
inline constexpr uint32_t kBridgePortSetupFailed = 0xE0000007u;
// A read or write failed (the adapter was pulled, or the simulated cable is
// out).
inline constexpr uint32_t kBridgeIoFailed = 0xE0000008u;
// Fewer bytes left within the write time-out than were asked for.
inline constexpr uint32_t kBridgeWriteTimedOut = 0xE0000009u;
// BridgeMini.ini names a back end or a machine setting that does not exist.
inline constexpr uint32_t kBridgeBadSettings = 0xE000000Au;

}  // namespace veltrin
