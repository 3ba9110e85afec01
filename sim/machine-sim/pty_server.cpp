#include "sim/machine-sim/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

#include "sim/dump_files.h"
#include "sim/usb_adapter.h"

namespace veltrin::machinesim {

namespace {

// Longest sleep between looks at the stop flag.
inline constexpr uint64_t kMaxWaitUs = 50'000;
// Pause while no program has the port open (the master reads EIO).
inline constexpr useconds_t kNoSlaveWaitUs = 10'000;
// Time left to the program to read the last reply before an exit after the upgrade.
inline constexpr uint64_t kExitLingerUs = 500'000;
inline constexpr size_t kReadChunk = 4096;

uint64_t monotonicUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1'000'000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

void appendHex(std::FILE* log, const Bytes& bytes) {
  if (log == nullptr || bytes.empty()) return;
  for (uint8_t byte : bytes) std::fprintf(log, "%02X ", byte);
  std::fputc('\n', log);
  std::fflush(log);
}

// Writes everything, dropping what a full pty buffer will not take.
void writeAll(int fd, const Bytes& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

}  // namespace

PtyServer::PtyServer(sim::MachineModel& model, const Options& options)
    : model_(model), options_(options) {}

PtyServer::~PtyServer() {
  if (heldSlave_ >= 0) ::close(heldSlave_);
  if (master_ >= 0) ::close(master_);
}

bool PtyServer::open(std::string& error) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    error = std::string("posix_openpt: ") + std::strerror(errno);
    return false;
  }
  const char* name = ptsname(master_);
  if (name == nullptr) {
    error = std::string("ptsname: ") + std::strerror(errno);
    return false;
  }
  slavePath_ = name;
  termios raw{};
  if (tcgetattr(master_, &raw) == 0) {
    cfmakeraw(&raw);
    tcsetattr(master_, TCSANOW, &raw);
  }
  // Holding the slave open keeps the master readable across the program's
  // close and reopen of the port (else reads give EIO while no one has it).
  heldSlave_ = ::open(name, O_RDWR | O_NOCTTY);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  return true;
}

int PtyServer::serve(const std::atomic<bool>& stop) {
  std::FILE* log = options_.logPath.empty() ? nullptr : std::fopen(options_.logPath.c_str(), "w");
  const uint64_t origin = monotonicUs();
  // The USB adapter between the line and the program: it paces the program's
  // bytes to the machine at the line's speed and holds the machine's replies
  // for its latency timer.
  sim::UsbAdapter adapter(model_, model_.config().adapter);
  bool imageWritten = false;
  uint64_t exitAtUs = std::numeric_limits<uint64_t>::max();
  int exitCode = 0;

  while (!stop) {
    uint64_t now = monotonicUs() - origin;
    writeAll(master_, adapter.read(std::numeric_limits<size_t>::max(), now));

    if (model_.upgradeFinished() && !imageWritten) {
      imageWritten = true;
      if (!options_.imagePath.empty() &&
          !sim::writeBinaryFile(options_.imagePath, model_.flashImage())) {
        std::fprintf(stderr, "machine-sim: cannot write %s\n", options_.imagePath.c_str());
        exitCode = 1;
      }
    }
    const std::optional<uint64_t> nextEvent = adapter.nextEventUs(now);
    if (options_.exitAfterUpgrade && imageWritten && !nextEvent &&
        exitAtUs == std::numeric_limits<uint64_t>::max()) {
      exitAtUs = now + kExitLingerUs;
    }
    if (now >= exitAtUs) break;

    uint64_t wakeUs = std::min(now + kMaxWaitUs, exitAtUs);
    if (nextEvent) wakeUs = std::min(wakeUs, std::max(*nextEvent, now));
    const uint64_t waitUs = wakeUs > now ? wakeUs - now : 0;
    pollfd watch{master_, POLLIN, 0};
    const timespec timeout{static_cast<time_t>(waitUs / 1'000'000),
                           static_cast<long>((waitUs % 1'000'000) * 1000)};
    if (ppoll(&watch, 1, &timeout, nullptr) <= 0) continue;
    if ((watch.revents & POLLIN) == 0) {
      usleep(kNoSlaveWaitUs);
      continue;
    }
    uint8_t chunk[kReadChunk];
    const ssize_t n = ::read(master_, chunk, sizeof(chunk));
    if (n <= 0) {
      if (n < 0 && errno != EAGAIN && errno != EINTR) usleep(kNoSlaveWaitUs);
      continue;
    }
    Bytes bytes(chunk, chunk + n);
    appendHex(log, bytes);
    // A pty delivers at once; on a serial line the chunk takes its wire time.
    const uint64_t arrivedUs = monotonicUs() - origin;
    // A pty shows no reopen of the port: after a replug the adapter is back.
    if (!adapter.write(bytes, arrivedUs) && model_.plugged(arrivedUs)) {
      adapter.reopen(arrivedUs);
      adapter.write(bytes, arrivedUs);
    }
  }
  if (log != nullptr) std::fclose(log);
  return exitCode;
}

}  // namespace veltrin::machinesim
