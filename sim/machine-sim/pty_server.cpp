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
#include <optional>
#include <string>

#include "sim/dump_files.h"
#include "sim/machine-sim/exact_pacing.h"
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
  ExactPacer pacer;
  std::string priority = "normal priority";
  if (options_.realtime) {
    std::string refusal;
    if (takeRealtimePriority(refusal)) {
      priority = "real-time priority";
      pacer.yieldWhileSpinning(true);
    } else {
      std::fprintf(stderr, "machine-sim: --realtime refused (%s); pacing at normal priority\n", refusal.c_str());
    }
  }
  // How late the line's events were served: those that handed the program
  // bytes (replies), and the others (bytes reaching the machine).
  LatenessLog arrivalLateness;
  LatenessLog replyLateness;
  std::optional<uint64_t> awaitedEventUs;

  while (!stop) {
    uint64_t now = monotonicUs() - origin;
    const Bytes delivered = adapter.read(std::numeric_limits<size_t>::max(), now);
    if (awaitedEventUs) {
      (delivered.empty() ? arrivalLateness : replyLateness).record(*awaitedEventUs, now);
      awaitedEventUs.reset();
    }
    writeAll(master_, delivered);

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

    // The line's next event is waited for exactly; the other wake-ups only
    // look at the stop flag.
    const uint64_t idleWakeUs = std::min(now + kMaxWaitUs, exitAtUs);
    const bool paced = nextEvent && *nextEvent <= idleWakeUs;
    const ExactPacer::Woke woke = paced ? pacer.waitUntil(master_, origin + std::max(*nextEvent, now))
                                        : pacer.sleepUntil(master_, origin + idleWakeUs);
    if (woke == ExactPacer::Woke::Due) {
      if (paced && *nextEvent > now) awaitedEventUs = *nextEvent;
      continue;
    }
    if (woke == ExactPacer::Woke::HungUp) {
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
  if (options_.reportPacing) {
    std::fprintf(stderr, "machine-sim pacing: %s\nmachine-sim pacing: %s\n",
                 arrivalLateness.summary("arrivals").c_str(), replyLateness.summary("replies").c_str());
    std::fprintf(stderr, "machine-sim pacing: %s, spin before each due time %llu us at the end, %s\n",
                 pacer.sleepWakeups().summary("sleeps").c_str(),
                 static_cast<unsigned long long>(pacer.spinUs()), priority.c_str());
  }
  return exitCode;
}

}  // namespace veltrin::machinesim
