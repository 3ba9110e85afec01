// The Linux serial back end: a terminal device in raw mode through the
// kernel's termios2 interface, so every speed of the program's list (51200
// and 102400 too) can be set. libserialport refuses device paths it cannot
// enumerate (pseudo-terminals), so port I/O goes through this one back end
// for every path; libserialport lists the ports.
//
// <termios.h> and <asm/termbits.h> cannot share a file: this file uses the
// kernel's header only.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>

#include "serial/open_port.h"
#include "serial/system_error.h"

extern "C" int ioctl(int fd, unsigned long request, ...);

namespace veltrin::serial {

namespace {

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

class PosixSerialPort final : public Backend {
 public:
  PosixSerialPort(int fd, int wake) : fd_(fd), wake_(wake) {}
  ~PosixSerialPort() override {
    ::close(fd_);
    ::close(wake_);
  }

  uint32_t setBaudRate(uint32_t bitsPerSecond) override {
    if (closed_) return kBridgeNotConnected;
    return configure(bitsPerSecond) == 0 ? kBridgeOk : kBridgePortSetupFailed;
  }

  // 0 or the errno of the failed call.
  int configure(uint32_t bitsPerSecond) {
    termios2 tio{};
    if (ioctl(fd_, TCGETS2, &tio) != 0) return errno;
    tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                          IXOFF | IXANY);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= CS8 | CLOCAL | CREAD | BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = bitsPerSecond;
    tio.c_ospeed = bitsPerSecond;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (ioctl(fd_, TCSETS2, &tio) != 0) return errno;
    return 0;
  }

  uint32_t write(const uint8_t* data, int32_t count, int32_t timeoutMs) override {
    if (closed_) return kBridgeNotConnected;
    // No bytes: wait until everything written has left (tcdrain's own call;
    // <termios.h> cannot stand beside termios2).
    if (count == 0) return ioctl(fd_, TCSBRK, 1) == 0 ? kBridgeOk : kBridgeIoFailed;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int32_t done = 0;
    while (done < count) {
      const ssize_t n = ::write(fd_, data + done, static_cast<size_t>(count - done));
      if (n > 0) {
        done += static_cast<int32_t>(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) return kBridgeIoFailed;
      if (msLeft(deadline) == 0) return kBridgeWriteTimedOut;
      const int ready = waitFor(POLLOUT, msLeft(deadline));
      if (ready < 0) return closed_ ? kBridgeNotConnected : kBridgeIoFailed;
    }
    return kBridgeOk;
  }

  uint32_t read(uint8_t* buffer, int32_t count, int32_t timeoutMs, int32_t& received) override {
    received = 0;
    if (closed_) return kBridgeNotConnected;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    while (received < count) {
      const ssize_t n = ::read(fd_, buffer + received, static_cast<size_t>(count - received));
      if (n > 0) {
        received += static_cast<int32_t>(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) return kBridgeIoFailed;
      const int left = msLeft(deadline);
      if (left == 0) break;
      const int ready = waitFor(POLLIN, left);
      if (ready < 0) return closed_ ? kBridgeNotConnected : kBridgeIoFailed;
    }
    return kBridgeOk;
  }

  uint32_t clear() override {
    if (closed_) return kBridgeNotConnected;
    return ioctl(fd_, TCFLSH, TCIFLUSH) == 0 ? kBridgeOk : kBridgePortSetupFailed;
  }

  void shutdown() override {
    closed_ = true;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof(one));
  }

 private:
  // 1 when `events` are ready, 0 after `ms`, -1 on shutdown, error or hang-up
  // (the adapter was pulled, or the pseudo-terminal's other side is gone).
  int waitFor(short events, int ms) {
    pollfd watch[2] = {{fd_, events, 0}, {wake_, POLLIN, 0}};
    const int n = ::poll(watch, 2, ms);
    if (n < 0) return errno == EINTR ? 0 : -1;
    if (watch[1].revents != 0) return -1;
    // Asked only after a read or write made no progress: a hang-up then
    // means the line is gone, even where poll also reports it readable.
    if ((watch[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return -1;
    if ((watch[0].revents & events) != 0) return 1;
    return 0;
  }

  int fd_;
  int wake_;
  std::atomic<bool> closed_{false};
};

// Asks the driver to hand received bytes over at once: an FTDI adapter's
// latency timer goes from its 16 ms default to 1 ms, and a stop-and-wait
// transfer pays it once per frame. A driver (or a pseudo-terminal) that
// refuses leaves the port as it was; the port works all the same.
void askForLowLatency(int fd) {
  serial_struct settings{};
  if (ioctl(fd, TIOCGSERIAL, &settings) != 0) return;
  if ((settings.flags & ASYNC_LOW_LATENCY) != 0) return;
  settings.flags |= ASYNC_LOW_LATENCY;
  ioctl(fd, TIOCSSERIAL, &settings);
}

}  // namespace

OpenResult openPort(const std::string& portName, uint32_t bitsPerSecond, FailureSink) {
  OpenResult result;
  const int fd = ::open(portName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    result.code = error == ENOENT || error == ENODEV || error == ENXIO ? kBridgeNoDevice
                  : error == EBUSY                                     ? kBridgeDeviceInUse
                                                                       : kBridgeOpenFailed;
    result.detail = systemErrorText(error, "open " + portName);
    return result;
  }
  // Another program's lock (or another mubtool's) means the port is busy;
  // TIOCEXCL keeps further opens out while we hold it.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    result.code = error == EWOULDBLOCK ? kBridgeDeviceInUse : kBridgeOpenFailed;
    result.detail = systemErrorText(error, "flock " + portName);
    return result;
  }
  if (ioctl(fd, TIOCEXCL) != 0) {
    const int error = errno;
    ::close(fd);
    result.code = kBridgeOpenFailed;
    result.detail = systemErrorText(error, "TIOCEXCL " + portName + " (not a terminal device?)");
    return result;
  }
  const int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    const int error = errno;
    ::close(fd);
    result.code = kBridgeOpenFailed;
    result.detail = systemErrorText(error, "eventfd");
    return result;
  }
  auto port = std::make_shared<PosixSerialPort>(fd, wake);
  if (const int error = port->configure(bitsPerSecond); error != 0) {
    result.code = kBridgeOpenFailed;
    result.detail = systemErrorText(error, "TCSETS2 " + portName);
    return result;
  }
  askForLowLatency(fd);
  ioctl(fd, TCFLSH, TCIOFLUSH);
  result.backend = std::move(port);
  return result;
}

}  // namespace veltrin::serial
