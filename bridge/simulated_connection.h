#pragma once
// One open connection to the simulated machine. The machine outlives it: a
// connect without a disconnect opens a new connection to the same machine.
#include <memory>

#include "serial/backend.h"
#include "bridge/simulated_machine.h"

namespace veltrin::bridge {

class SimulatedConnection final : public serial::Backend {
 public:
  explicit SimulatedConnection(std::shared_ptr<SimulatedMachine> machine)
      : machine_(std::move(machine)) {}

  uint32_t setBaudRate(uint32_t bitsPerSecond) override;
  uint32_t write(const uint8_t* data, int32_t count, int32_t timeoutMs) override;
  uint32_t read(uint8_t* buffer, int32_t count, int32_t timeoutMs, int32_t& received) override;
  uint32_t clear() override;
  void shutdown() override;

 private:
  std::shared_ptr<SimulatedMachine> machine_;
  CancelFlag closed_{false};
};

}  // namespace veltrin::bridge
