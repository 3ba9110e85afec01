/*
 * Binds each bridge descriptor to one serial port, so the engine's C callbacks reach the port that
 * mubtool picked. A PortBinding stores a PortConnection in a process-wide registry keyed by the
 * descriptor's address. Each callback looks the connection up under the registry mutex, copies its
 * backend out under the connection's mutex, and works on that copy without holding either lock. A
 * connect must come before any mode, write, read or clear call, which otherwise return
 * kNotConnected. The binding's accessors report the outcome of the latest open attempt.
 */
#include "tools/serial/port_bridge.h"

#include <map>
#include <mutex>

#include "bridge/baud_rates.h"
#include "tools/serial/serial_open.h"

namespace veltrin::serial {

// One port's state, shared by the registry and its PortBinding; `mutex` guards every member except
// the constant `portName`.
struct PortConnection {
  explicit PortConnection(std::string name) : portName(std::move(name)) {}

  // Hands out a copy of the pointer, so a concurrent replace cannot destroy the backend while a
  // caller is still using it.
  std::shared_ptr<bridge::Backend> open() {
    const std::lock_guard<std::mutex> lock(mutex);
    return backend;
  }
  // Swaps under the lock but shuts the old backend down after releasing it, so a slow shutdown
  // never blocks open() on another thread.
  void replace(std::shared_ptr<bridge::Backend> next) {
    std::shared_ptr<bridge::Backend> previous;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      previous = std::move(backend);
      backend = std::move(next);
    }
    if (previous) previous->shutdown();
  }

  const std::string portName;
  mutable std::mutex mutex;
  std::shared_ptr<bridge::Backend> backend;
  // Sticky outcome of the latest connect: `lastOpenCode` and `lastOpenDetail` are overwritten by
  // each attempt, while `everOpened` stays true after the first success.
  uint32_t lastOpenCode = kBridgeOk;
  bool everOpened = false;
  std::string lastOpenDetail;
};

namespace {

std::mutex registryMutex;
// A function-local static, so the map is built on first use whatever the order of static
// initialisation; registryMutex must be held for every access.
std::map<const BridgeDescriptor*, std::shared_ptr<PortConnection>>& registry() {
  static std::map<const BridgeDescriptor*, std::shared_ptr<PortConnection>> connections;
  return connections;
}

// Returns null for a descriptor that no live PortBinding registered.
std::shared_ptr<PortConnection> connectionOf(const BridgeDescriptor* descriptor) {
  const std::lock_guard<std::mutex> lock(registryMutex);
  const auto found = registry().find(descriptor);
  return found == registry().end() ? nullptr : found->second;
}

std::shared_ptr<bridge::Backend> backendOf(const BridgeDescriptor* descriptor) {
  const auto connection = connectionOf(descriptor);
  return connection ? connection->open() : nullptr;
}

extern "C" {

uint32_t connectPort(BridgeDescriptor* descriptor, int32_t) {
  const auto connection = connectionOf(descriptor);
  if (!connection) return kBridgeNoDevice;
  // A connect without a disconnect reopens the port.
  connection->replace(nullptr);
  OpenedPort opened = openSerialPort(connection->portName, bridge::kDefaultBaudRate);
  {
    const std::lock_guard<std::mutex> lock(connection->mutex);
    connection->lastOpenCode = opened.code;
    connection->lastOpenDetail = opened.detail;
    // Recorded before the failure return below, so a failed attempt is still visible through
    // PortBinding's accessors.
    if (opened.code == kBridgeOk) connection->everOpened = true;
  }
  if (opened.code != kBridgeOk) return opened.code;
  connection->replace(std::move(opened.backend));
  return kBridgeOk;
}

uint32_t setPortMode(BridgeDescriptor* descriptor, const uint8_t* mode, int32_t length) {
  // Only mode[1] is read, as an index into kBaudRates; the index is checked before any lookup of
  // the connection.
  if (mode == nullptr || length < 2) return bridge::kBadArgument;
  if (mode[1] >= bridge::kBaudRates.size()) return bridge::kBadBaudIndex;
  const auto backend = backendOf(descriptor);
  if (!backend) return bridge::kNotConnected;
  return backend->setBaudRate(bridge::kBaudRates[mode[1]]);
}

uint32_t writePort(BridgeDescriptor* descriptor, const uint8_t* data, int32_t count, int32_t* written) {
  // Cleared first, so every failure path reports zero bytes; on success the whole count is
  // reported at once.
  if (written != nullptr) *written = 0;
  if (count < 0 || (data == nullptr && count > 0)) return bridge::kBadArgument;
  const auto backend = backendOf(descriptor);
  if (!backend) return bridge::kNotConnected;
  const uint32_t result = backend->write(data, count, descriptor->writeTimeoutMs);
  if (result == kBridgeOk && written != nullptr) *written = count;
  return result;
}

uint32_t readPort(BridgeDescriptor* descriptor, uint8_t* buffer, int32_t count, int32_t* received) {
  int32_t got = 0;
  uint32_t result = bridge::kBadArgument;
  // A null `received` is rejected without touching the port, since it could not carry the count
  // back.
  if (received != nullptr && count >= 0 && (buffer != nullptr || count == 0)) {
    const auto backend = backendOf(descriptor);
    result = backend ? backend->read(buffer, count, descriptor->readTimeoutMs, got) : bridge::kNotConnected;
  }
  if (received != nullptr) *received = got;
  return result;
}

uint32_t clearPort(BridgeDescriptor* descriptor) {
  const auto backend = backendOf(descriptor);
  return backend ? backend->clear() : bridge::kNotConnected;
}

uint32_t disconnectPort(BridgeDescriptor* descriptor) {
  // Reports success even for an unknown descriptor or an already closed port.
  if (const auto connection = connectionOf(descriptor)) connection->replace(nullptr);
  return kBridgeOk;
}

}  // extern "C"

const BridgeApi kPortBridgeApi{connectPort, setPortMode, writePort, readPort, clearPort, disconnectPort};

}  // namespace

const BridgeApi& portBridgeApi() { return kPortBridgeApi; }

// Later callbacks find this connection only when they pass the address of descriptor_.
PortBinding::PortBinding(const BridgeDescriptor& descriptor, const std::string& portName)
    : descriptor_(descriptor), connection_(std::make_shared<PortConnection>(portName)) {
  const std::lock_guard<std::mutex> lock(registryMutex);
  registry()[&descriptor_] = connection_;
}

PortBinding::~PortBinding() {
  {
    // Unregistered first so no new callback can find the connection. The shutdown then runs
    // outside the registry lock, and callers that already hold the backend keep it alive.
    const std::lock_guard<std::mutex> lock(registryMutex);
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

std::string PortBinding::lastOpenDetail() const {
  const std::lock_guard<std::mutex> lock(connection_->mutex);
  return connection_->lastOpenDetail;
}

}  // namespace veltrin::serial
