#pragma once
// The bridge library's calling surface: descriptor first, 32-bit results,
// 0 meaning success. The program binds the table from BridgeMini.dll; tests
// bind it to a simulated bridge.
#include <cstdint>

#include "core/bridge_codes.h"

namespace veltrin {

// Five 32-bit words passed by address to every library call. The library
// reads the two time-outs at every read and write.
struct BridgeDescriptor {
  int32_t vendorId = 0;
  int32_t productId = 0;
  int32_t readTimeoutMs = 0;
  int32_t writeTimeoutMs = 0;
  int32_t spare = 0;
};
static_assert(sizeof(BridgeDescriptor) == 20, "the library expects five packed 32-bit words");

inline constexpr int32_t kBridgeVendorId = 0x0E6A;
inline constexpr int32_t kBridgeProductId = 0x0103;
inline constexpr int32_t kInitialTimeoutMs = 1000;
inline constexpr int32_t kDeviceNumber = 1;
// BridgeMini.dll starts a connect that follows a failed one no sooner than
// this after that one started (about 20 attempts a second without a device).
inline constexpr uint32_t kFailedOpenSpacingMs = 50;


extern "C" {
using ConnectBridgeFn = uint32_t (*)(BridgeDescriptor* descriptor, int32_t deviceNumber);
using SetModeFn = uint32_t (*)(BridgeDescriptor* descriptor, const uint8_t* mode, int32_t length);
using WriteDataFn = uint32_t (*)(BridgeDescriptor* descriptor, const uint8_t* data, int32_t count,
                                 int32_t* written);
using ReadDataFn = uint32_t (*)(BridgeDescriptor* descriptor, uint8_t* buffer, int32_t count,
                                int32_t* received);
using ClearDevBufferFn = uint32_t (*)(BridgeDescriptor* descriptor);
using DisconnectBridgeFn = uint32_t (*)(BridgeDescriptor* descriptor);
// Optional: non-zero when the library runs a simulated machine instead of
// reaching a real one (its open connection, or else the connection its
// settings would open now). A library without it is a real one.
using IsSimulatedFn = int32_t (*)(BridgeDescriptor* descriptor);
}

// The six library functions, in the order the library documents them.
struct BridgeApi {
  ConnectBridgeFn connectBridge = nullptr;
  SetModeFn setMode = nullptr;
  WriteDataFn writeData = nullptr;
  ReadDataFn readData = nullptr;
  ClearDevBufferFn clearDevBuffer = nullptr;
  DisconnectBridgeFn disconnectBridge = nullptr;
};

// Exported names, in the table's order.
inline constexpr const char* kBridgeFunctionNames[6] = {
    "MA101_ConnectBridge", "MA101_SetMode",        "MA101_WriteData",
    "MA101_ReadData",      "MA101_ClearDevBuffer", "MA101_DisconnectBridge"};
inline constexpr const char* kIsSimulatedFunctionName = "MA101_IsSimulated";

}  // namespace veltrin
