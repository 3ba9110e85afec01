// machine-sim: the simulated machine on a pseudo-terminal, for the program's
// COM back end under Wine.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/machine_setup.h"
#include "sim/machine-sim/options.h"
#include "sim/machine-sim/pty_server.h"
#include "sim/machine_model.h"

namespace {

std::atomic<bool> stopRequested{false};

void requestStop(int) { stopRequested = true; }

// Replaces an old symlink at `path`, never a regular file.
bool makeLink(const std::string& target, const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0) {
    if (!S_ISLNK(info.st_mode)) return false;
    unlink(path.c_str());
  }
  return symlink(target.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace veltrin;
  // Bytes are paced by timed waits; the kernel's default slack of 50 us on
  // each would make the simulated line slower than its baud rate.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  machinesim::Options options;
  std::string error;
  if (!machinesim::parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "machine-sim: %s\n%s", error.c_str(), machinesim::kUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(machinesim::kUsage, stdout);
    return 0;
  }
  sim::MachineConfig config;
  if (!sim::makeMachineConfig(options.settings, config, error)) {
    std::fprintf(stderr, "machine-sim: %s\n", error.c_str());
    return 2;
  }
  config.adoptsPackageVersion = !options.keepVersion;
  sim::MachineModel model(config);
  model.setBaudRate(options.baudRate);

  machinesim::PtyServer server(model, options);
  if (!server.open(error)) {
    std::fprintf(stderr, "machine-sim: %s\n", error.c_str());
    return 1;
  }
  // The link first: whoever reads the first line may use it at once.
  if (!options.linkPath.empty() && !makeLink(server.slavePath(), options.linkPath)) {
    std::fprintf(stderr, "machine-sim: cannot link %s\n", options.linkPath.c_str());
    return 1;
  }
  std::printf("%s\n", server.slavePath().c_str());
  std::fflush(stdout);

  struct sigaction action {};
  action.sa_handler = requestStop;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  const int code = server.serve(stopRequested);
  if (!options.linkPath.empty()) unlink(options.linkPath.c_str());
  return code;
}
