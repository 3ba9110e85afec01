/*
 * Keeps the library's single open back end behind connectionMutex and builds it on connect from
 * the settings: an auto-found USB adapter, a named COM port, or the simulated machine. The exports
 * copy it out with currentBackend and use it outside the lock. Connect and disconnect move it out
 * with takeBackend and shut the old one down. connectMutex orders whole connects against the
 * machine teardown in disconnect. The simulated machine outlives its connections until a
 * disconnect, or a connect to a port that is not simulated.
 */
#include "bridge/connection.h"

#include <mutex>
#include <string>

#include "bridge/bridge_codes.h"
#include "bridge/com_backend.h"
#include "bridge/portable/machine_setup.h"
#include "bridge/portable/port_choice.h"
#include "bridge/portable/simulated_connection.h"
#include "bridge/settings_file.h"
#include "bridge/trace.h"
#include "bridge/usb_port_finder.h"

namespace veltrin::bridge {

namespace {

// Guards only openBackend. Holders copy the shared_ptr, so a back end being shut down stays alive
// for a thread still reading from it.
std::mutex connectionMutex;
std::shared_ptr<Backend> openBackend;
// Serialises whole connects, so two of them cannot interleave open and store.
std::mutex connectMutex;
// The simulated machine lives from the first connect to the disconnect, so
// reopening after a pulled cable finds the same machine.
std::shared_ptr<SimulatedMachine> simulatedMachine;

// finish runs before the reset, so the machine ends even while a SimulatedConnection still holds a
// reference to it.
void endSimulatedMachine() {
  if (simulatedMachine) simulatedMachine->finish();
  simulatedMachine.reset();
}

// [Machine] settings are applied only when a new machine is made. A reconnect to a live machine
// keeps its old configuration until a disconnect ends it.
OpenResult openSimulated(const BridgeSettings& settings) {
  if (!simulatedMachine) {
    sim::MachineConfig config;
    std::string error;
    if (!makeMachineConfig(settings.machine, config, error)) return {kBadSettings, error, {}};
    simulatedMachine = std::make_shared<SimulatedMachine>(std::move(config), settings.simDumpPath);
  }
  const uint32_t code = simulatedMachine->open();
  if (code != kOk) return {code, "simulated machine refuses the open", {}};
  return {kOk, {}, std::make_shared<SimulatedConnection>(simulatedMachine)};
}

// Moving out leaves openBackend empty, so only one caller gets the old back end to shut down.
std::shared_ptr<Backend> takeBackend() {
  const std::lock_guard<std::mutex> lock(connectionMutex);
  return std::move(openBackend);
}

OpenResult openChosen(const BridgeSettings& settings, const BridgeDescriptor& descriptor) {
  const PortChoice choice = parsePortChoice(settings.port);
  switch (choice.kind) {
    case PortKind::Auto: {
      // An empty name means no adapter matched the descriptor's vendor and product identifiers.
      const std::string port = findUsbSerialPort(descriptor.vendorId, descriptor.productId);
      if (port.empty()) return {kNoDevice, "no USB-serial adapter with the bridge's identifiers", {}};
      return openComPort("\\\\.\\" + port);
    }
    case PortKind::Named:
      return openComPort(choice.devicePath);
    case PortKind::Simulated:
      return openSimulated(settings);
    case PortKind::Invalid:
      break;
  }
  return {kBadSettings, "unknown Port value \"" + settings.port + "\"", {}};
}

}  // namespace

uint32_t connect(const BridgeDescriptor& descriptor) {
  const std::lock_guard<std::mutex> serial(connectMutex);
  const BridgeSettings settings = loadBridgeSettings();
  setTracePath(settings.tracePath);
  // A connect without a disconnect reopens the port.
  if (auto previous = takeBackend()) previous->shutdown();
  // Switching away from the simulated machine ends it; staying on it keeps it for the reopen.
  if (parsePortChoice(settings.port).kind != PortKind::Simulated) endSimulatedMachine();
  OpenResult opened = openChosen(settings, descriptor);
  traceCall("MA101_ConnectBridge", opened.code, "Port=" + settings.port +
                                                    (opened.detail.empty() ? "" : " " + opened.detail));
  // On failure openBackend stays empty, because the previous back end was already taken, so the
  // exports then return kNotConnected.
  if (opened.code != kOk) return opened.code;
  const std::lock_guard<std::mutex> lock(connectionMutex);
  openBackend = std::move(opened.backend);
  return kOk;
}

std::shared_ptr<Backend> currentBackend() {
  const std::lock_guard<std::mutex> lock(connectionMutex);
  return openBackend;
}

// The back end is taken and shut down before connectMutex is awaited, so I/O blocked on it can end
// while a connect is in progress.
void disconnect() {
  if (auto backend = takeBackend()) backend->shutdown();
  const std::lock_guard<std::mutex> serial(connectMutex);
  endSimulatedMachine();
}

}  // namespace veltrin::bridge
