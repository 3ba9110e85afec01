/*
 * Keeps a process-wide registry from descriptor address to PortConnection, filled and emptied by
 * PortBinding's constructor and destructor. Each extern "C" function of the BridgeApi table looks
 * up the connection, takes a shared_ptr copy of its backend under the connection's mutex and
 * passes it to the bridge_calls checks. connectPort opens the port by name and records the
 * outcome, which PortBinding's getters read back. A read or write ending in kBridgeIoFailed sets
 * lineFailed until the next successful open.
 */
#include "serial/port_bridge.h"

#include <atomic>
#include <map>
#include <mutex>

#include "core/baud_rates.h"
#include "serial/bridge_calls.h"
#include "serial/open_port.h"

namespace veltrin::serial {

struct PortConnection {
  explicit PortConnection(std::string name) : portName(std::move(name)) {}

  // A copy taken under the lock: the caller's I/O keeps the backend alive even if replace() swaps
  // it meanwhile.
  std::shared_ptr<Backend> open() {
    const std::lock_guard<std::mutex> lock(mutex);
    return backend;
  }
  void replace(std::shared_ptr<Backend> next) {
    std::shared_ptr<Backend> previous;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      previous = std::move(backend);
      backend = std::move(next);
    }
    // Shutdown runs after the lock is released, so open() on other threads is not held up; their
    // own copies stay valid until they return.
    if (previous) previous->shutdown();
  }

  const std::string portName;
  mutable std::mutex mutex;
  std::shared_ptr<Backend> backend;
  uint32_t lastOpenCode = kBridgeOk;
  // Set on the first successful open and never cleared.
  bool everOpened = false;
  std::string lastOpenDetail;
  unsigned long lastOpenSystemError = 0;
  // Atomic because noted() and lineFailed() touch it without the mutex.
  std::atomic<bool> lineFailed{false};
};

namespace {

std::mutex registryMutex;
// A function-local static map; every access holds registryMutex.
std::map<const BridgeDescriptor*, std::shared_ptr<PortConnection>>& registry() {
  static std::map<const BridgeDescriptor*, std::shared_ptr<PortConnection>> connections;
  return connections;
}

std::shared_ptr<PortConnection> connectionOf(const BridgeDescriptor* descriptor) {
  const std::lock_guard<std::mutex> lock(registryMutex);
  const auto found = registry().find(descriptor);
  return found == registry().end() ? nullptr : found->second;
}

std::shared_ptr<Backend> backendOf(const BridgeDescriptor* descriptor) {
  const auto connection = connectionOf(descriptor);
  return connection ? connection->open() : nullptr;
}

extern "C" {

uint32_t connectPort(BridgeDescriptor* descriptor, int32_t) {
  const auto connection = connectionOf(descriptor);
  // A descriptor with no PortBinding gives kBridgeNoDevice.
  if (!connection) return kBridgeNoDevice;
  // A connect without a disconnect reopens the port.
  connection->replace(nullptr);
  // The old backend is shut down and released first, as openPort takes the port exclusively.
  OpenResult opened = openPort(connection->portName, kOpeningBaudRate);
  {
    const std::lock_guard<std::mutex> lock(connection->mutex);
    connection->lastOpenCode = opened.code;
    connection->lastOpenDetail = opened.detail;
    connection->lastOpenSystemError = opened.systemError;
    // A failed reopen leaves everOpened and lineFailed as they were.
    if (opened.code == kBridgeOk) {
      connection->everOpened = true;
      connection->lineFailed = false;
    }
  }
  // After a failure the connection has no backend, so later calls give kBridgeNotConnected.
  if (opened.code != kBridgeOk) return opened.code;
  connection->replace(std::move(opened.backend));
  return kBridgeOk;
}

uint32_t setPortMode(BridgeDescriptor* descriptor, const uint8_t* mode, int32_t length) {
  return setModeOn(backendOf(descriptor).get(), descriptor, mode, length);
}

// Notes a failed read or write on the connection before passing it on.
uint32_t noted(BridgeDescriptor* descriptor, uint32_t result) {
  // Only kBridgeIoFailed marks the line; time-outs and kBridgeNotConnected do not.
  if (result == kBridgeIoFailed) {
    if (const auto connection = connectionOf(descriptor)) connection->lineFailed = true;
  }
  return result;
}

uint32_t writePort(BridgeDescriptor* descriptor, const uint8_t* data, int32_t count, int32_t* written) {
  return noted(descriptor, writeOn(backendOf(descriptor).get(), descriptor, data, count, written));
}

uint32_t readPort(BridgeDescriptor* descriptor, uint8_t* buffer, int32_t count, int32_t* received) {
  return noted(descriptor, readOn(backendOf(descriptor).get(), descriptor, buffer, count, received));
}

uint32_t clearPort(BridgeDescriptor* descriptor) { return clearOn(backendOf(descriptor).get(), descriptor); }

// Gives kBridgeOk even for an unknown descriptor or a port not open.
uint32_t disconnectPort(BridgeDescriptor* descriptor) {
  if (const auto connection = connectionOf(descriptor)) connection->replace(nullptr);
  return kBridgeOk;
}

}  // extern "C"

const BridgeApi kPortBridgeApi{connectPort, setPortMode, writePort, readPort, clearPort, disconnectPort};

}  // namespace

const BridgeApi& portBridgeApi() { return kPortBridgeApi; }

PortBinding::PortBinding(const BridgeDescriptor& descriptor, const std::string& portName)
    : descriptor_(descriptor), connection_(std::make_shared<PortConnection>(portName)) {
  const std::lock_guard<std::mutex> lock(registryMutex);
  // Keyed by the address of descriptor_; a second binding at that address replaces the entry.
  registry()[&descriptor_] = connection_;
}

PortBinding::~PortBinding() {
  {
    const std::lock_guard<std::mutex> lock(registryMutex);
    // Removed before the shutdown so no new call finds the connection.
    registry().erase(&descriptor_);
  }
  connection_->replace(nullptr);
}

uint32_t PortBinding::lastOpenCode() const {
  const std::lock_guard<std::mutex> lock(connection_->mutex);
  return connection_->lastOpenCode;
}

bool PortBinding::everOpened() const {
  const std::lock_guard<std::mutex> lock(connection_->mutex);
  return connection_->everOpened;
}

unsigned long PortBinding::lastOpenSystemError() const {
  const std::lock_guard<std::mutex> lock(connection_->mutex);
  return connection_->lastOpenSystemError;
}

bool PortBinding::lineFailed() const { return connection_->lineFailed; }

std::string PortBinding::lastOpenDetail() const {
  const std::lock_guard<std::mutex> lock(connection_->mutex);
  return connection_->lastOpenDetail;
}

}  // namespace veltrin::serial
