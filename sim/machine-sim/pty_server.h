#pragma once
// Serves the machine model on a pseudo-terminal master.
#include <atomic>
#include <string>

#include "sim/machine-sim/options.h"
#include "sim/machine_model.h"

namespace veltrin::machinesim {

class PtyServer {
 public:
  PtyServer(sim::MachineModel& model, const Options& options);
  ~PtyServer();
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  // Opens the master in raw mode; false with `error` set on failure.
  bool open(std::string& error);
  const std::string& slavePath() const { return slavePath_; }
  // Runs until `stop` is set, or after the upgrade when so asked. Returns
  // the process exit code.
  int serve(const std::atomic<bool>& stop);

 private:
  sim::MachineModel& model_;
  const Options& options_;
  int master_ = -1;
  int heldSlave_ = -1;
  std::string slavePath_;
};

}  // namespace veltrin::machinesim
