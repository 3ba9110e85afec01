// A stand-in BridgeMini.dll for the shell's end-to-end tests: no device is
// ever there. Built twice: complete, and without MA101_ReadData to check that
// the program names a missing function.
#include <cstdint>

#include "core/bridge_api.h"

using veltrin::BridgeDescriptor;

extern "C" {
__declspec(dllexport) uint32_t MA101_ConnectBridge(BridgeDescriptor*, int32_t) { return veltrin::kBridgeNoDevice; }
__declspec(dllexport) uint32_t MA101_SetMode(BridgeDescriptor*, const uint8_t*, int32_t) { return 0; }
__declspec(dllexport) uint32_t MA101_WriteData(BridgeDescriptor*, const uint8_t*, int32_t, int32_t*) {
  return veltrin::kBridgeNoDevice;
}
#ifndef FAKE_BRIDGE_WITHOUT_READ
__declspec(dllexport) uint32_t MA101_ReadData(BridgeDescriptor*, uint8_t*, int32_t, int32_t* received) {
  if (received != nullptr) *received = 0;
  return 0;
}
#endif
__declspec(dllexport) uint32_t MA101_ClearDevBuffer(BridgeDescriptor*) { return 0; }
__declspec(dllexport) uint32_t MA101_DisconnectBridge(BridgeDescriptor*) { return 0; }
}
