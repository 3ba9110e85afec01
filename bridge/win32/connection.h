#pragma once
// The library's one connection: opened by connect, ended by disconnect,
// looked up by every other call under a short lock.
#include <memory>

#include "serial/backend.h"
#include "core/bridge_api.h"

namespace veltrin::bridge {

// Reads the settings, opens the chosen back end (closing any open one first)
// and returns the result code.
uint32_t connect(const BridgeDescriptor& descriptor);
// The open connection, or null.
std::shared_ptr<serial::Backend> currentBackend();
// Ends the open connection, if any; never waits for I/O on other threads.
void disconnect();
// True when the open connection is the simulated machine, or, with none
// open, when the settings would open the simulated machine now.
bool runsSimulatedMachine();

}  // namespace veltrin::bridge
