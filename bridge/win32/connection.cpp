#include "bridge/win32/connection.h"

#include <windows.h>

#include <mutex>
#include <string>

#include "sim/machine_setup.h"
#include "bridge/open_pacing.h"
#include "bridge/port_choice.h"
#include "bridge/simulated_connection.h"
#include "bridge/text_util.h"
#include "bridge/win32/settings_file.h"
#include "bridge/win32/trace.h"
#include "core/baud_rates.h"
#include "core/bridge_codes.h"
#include "serial/open_port.h"
#include "serial/port_list.h"

namespace veltrin::bridge {

namespace {

using serial::OpenResult;

// A failed system call of the open port goes to the trace with its error number.
void traceFailure(uint32_t code, const std::string& detail) { traceCall("  port", code, detail); }

OpenResult openComPort(const std::string& portName) {
  return serial::openPort(portName, kOpeningBaudRate, traceFailure);
}

// The COM port of the first present adapter with the descriptor's USB
// identifiers; empty when there is none.
std::string findAdapterPort(const BridgeDescriptor& descriptor) {
  for (const std::string& name :
       serial::bridgePortNames(serial::listSerialPorts(), descriptor.vendorId, descriptor.productId)) {
    if (name.size() > 3 && equalsIgnoringCase(name.substr(0, 3), "COM")) return name;
  }
  return {};
}

std::mutex connectionMutex;
std::shared_ptr<serial::Backend> openBackend;
bool openIsSimulated = false;  // what openBackend reaches; guarded like it
// Serialises whole connects, so two of them cannot interleave open and store.
std::mutex connectMutex;
// The simulated machine lives from the first connect to the disconnect, so
// reopening after a pulled cable finds the same machine.
std::shared_ptr<SimulatedMachine> simulatedMachine;
// Failed opens are spaced out; guarded by connectMutex.
OpenPacer openPacer;

void endSimulatedMachine() {
  if (simulatedMachine) simulatedMachine->finish();
  simulatedMachine.reset();
}

OpenResult openSimulated(const BridgeSettings& settings) {
  if (!simulatedMachine) {
    sim::MachineConfig config;
    std::string error;
    if (!sim::makeMachineConfig(settings.machine, config, error)) return {kBridgeBadSettings, error, {}};
    simulatedMachine = std::make_shared<SimulatedMachine>(std::move(config), settings.simDumpPath);
  }
  const uint32_t code = simulatedMachine->open();
  if (code != kBridgeOk) return {code, "simulated machine refuses the open", {}};
  return {kBridgeOk, {}, std::make_shared<SimulatedConnection>(simulatedMachine)};
}

std::shared_ptr<serial::Backend> takeBackend() {
  const std::lock_guard<std::mutex> lock(connectionMutex);
  return std::move(openBackend);
}

OpenResult openChosen(const BridgeSettings& settings, const BridgeDescriptor& descriptor) {
  const PortChoice choice = parsePortChoice(settings.port);
  switch (choice.kind) {
    case PortKind::Auto: {
      const std::string port = findAdapterPort(descriptor);
      if (port.empty()) return {kBridgeNoDevice, "no USB-serial adapter with the bridge's identifiers", {}};
      return openComPort(port);
    }
    case PortKind::Named:
      return openComPort(choice.devicePath);
    case PortKind::Simulated:
      return openSimulated(settings);
    case PortKind::Invalid:
      break;
  }
  return {kBridgeBadSettings, "unknown Port value \"" + settings.port + "\"", {}};
}

// One attempt: reads the settings, closes any open connection and opens the
// chosen back end. Runs under connectMutex.
uint32_t connectNow(const BridgeDescriptor& descriptor) {
  const BridgeSettings settings = loadBridgeSettings();
  setTracePath(settings.tracePath);
  // A connect without a disconnect reopens the port.
  if (auto previous = takeBackend()) previous->shutdown();
  if (parsePortChoice(settings.port).kind != PortKind::Simulated) endSimulatedMachine();
  OpenResult opened = openChosen(settings, descriptor);
  traceCall("MA101_ConnectBridge", opened.code, "Port=" + settings.port +
                                                    (opened.detail.empty() ? "" : " " + opened.detail));
  if (opened.code != kBridgeOk) return opened.code;
  const std::lock_guard<std::mutex> lock(connectionMutex);
  openBackend = std::move(opened.backend);
  openIsSimulated = parsePortChoice(settings.port).kind == PortKind::Simulated;
  return kBridgeOk;
}

}  // namespace

uint32_t connect(const BridgeDescriptor& descriptor) {
  std::unique_lock<std::mutex> serial(connectMutex);
  // The wait after a failed open is spent without the lock, so a disconnect
  // from another thread is not held up by it.
  for (uint64_t wait = openPacer.waitBeforeAttempt(GetTickCount64()); wait > 0;
       wait = openPacer.waitBeforeAttempt(GetTickCount64())) {
    serial.unlock();
    Sleep(static_cast<DWORD>(wait));
    serial.lock();
  }
  const uint64_t startMs = GetTickCount64();
  const uint32_t code = connectNow(descriptor);
  openPacer.attempted(startMs, code != kBridgeOk);
  return code;
}

std::shared_ptr<serial::Backend> currentBackend() {
  const std::lock_guard<std::mutex> lock(connectionMutex);
  return openBackend;
}

bool runsSimulatedMachine() {
  {
    const std::lock_guard<std::mutex> lock(connectionMutex);
    if (openBackend) return openIsSimulated;
  }
  return parsePortChoice(loadBridgeSettings().port).kind == PortKind::Simulated;
}

void disconnect() {
  if (auto backend = takeBackend()) backend->shutdown();
  const std::lock_guard<std::mutex> serial(connectMutex);
  endSimulatedMachine();
}

}  // namespace veltrin::bridge
