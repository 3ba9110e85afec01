#pragma once
// The argument checks and the I/O of the four bridge functions that act on an
// open connection, shared by BridgeMini.dll's exports and mubtool's per-port
// table so that both answer every call alike. `backend` is null while no
// connection is open.
#include <cstdint>

#include "core/bridge_api.h"
#include "serial/backend.h"

namespace veltrin::serial {

uint32_t setModeOn(Backend* backend, const BridgeDescriptor* descriptor, const uint8_t* mode, int32_t length);
uint32_t writeOn(Backend* backend, BridgeDescriptor* descriptor, const uint8_t* data, int32_t count,
                 int32_t* written);
uint32_t readOn(Backend* backend, BridgeDescriptor* descriptor, uint8_t* buffer, int32_t count,
                int32_t* received);
uint32_t clearOn(Backend* backend, const BridgeDescriptor* descriptor);

}  // namespace veltrin::serial
