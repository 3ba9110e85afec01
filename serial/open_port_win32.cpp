// Windows: a COM port through the Win32 communications API.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

#include "serial/open_port.h"
#include "serial/system_error.h"
#include "core/win32/wide_text.h"

namespace veltrin::serial {

namespace {

// Blocks a call no longer than its own time-out while another thread's read
// or write holds the port.
inline constexpr int32_t kMinimumWaitMs = 1;

// "COM7" and "com12" become "\\.\COM7"; a path already in device form stays.
std::string devicePath(const std::string& portName) {
  if (portName.rfind("\\\\", 0) == 0) return portName;
  return "\\\\.\\" + portName;
}

class ComBackend final : public Backend {
 public:
  ComBackend(HANDLE handle, std::string path, FailureSink onFailure)
      : handle_(handle), path_(std::move(path)), onFailure_(std::move(onFailure)) {}
  ~ComBackend() override { CloseHandle(handle_); }

  // Speed and purge do not wait for a read or write on another thread: the
  // driver takes them while I/O is pending, and the handle lives as long as
  // this object.
  uint32_t setBaudRate(uint32_t bitsPerSecond) override {
    if (closed_) return kBridgeNotConnected;
    return configure(bitsPerSecond);
  }

  uint32_t configure(uint32_t bitsPerSecond) {
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    if (!GetCommState(handle_, &dcb)) return fail(kBridgePortSetupFailed, "GetCommState");
    dcb.BaudRate = bitsPerSecond;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    if (!SetCommState(handle_, &dcb)) return fail(kBridgePortSetupFailed, "SetCommState");
    return kBridgeOk;
  }

  uint32_t write(const uint8_t* data, int32_t count, int32_t timeoutMs) override {
    std::unique_lock<std::timed_mutex> lock(io_, std::defer_lock);
    if (!lock.try_lock_for(std::chrono::milliseconds(std::max(timeoutMs, kMinimumWaitMs)))) {
      return kBridgeWriteTimedOut;
    }
    if (closed_) return kBridgeNotConnected;
    // No bytes: wait until everything written has left the driver.
    if (count == 0) return FlushFileBuffers(handle_) ? kBridgeOk : fail(kBridgeIoFailed, "FlushFileBuffers " + path_);
    COMMTIMEOUTS timeouts = timeouts_;
    // 0 would mean "no time limit" to the driver.
    timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(std::max(timeoutMs, kMinimumWaitMs));
    if (!applyTimeouts(timeouts)) return fail(kBridgePortSetupFailed, "SetCommTimeouts");
    DWORD written = 0;
    if (!WriteFile(handle_, data, static_cast<DWORD>(count), &written, nullptr)) {
      return fail(kBridgeIoFailed, "WriteFile " + path_);
    }
    if (written != static_cast<DWORD>(count)) return kBridgeWriteTimedOut;
    return kBridgeOk;
  }

  uint32_t read(uint8_t* buffer, int32_t count, int32_t timeoutMs, int32_t& received) override {
    received = 0;
    std::unique_lock<std::timed_mutex> lock(io_, std::defer_lock);
    if (!lock.try_lock_for(std::chrono::milliseconds(std::max(timeoutMs, kMinimumWaitMs)))) {
      return kBridgeOk;
    }
    if (closed_) return kBridgeNotConnected;
    if (count == 0) return kBridgeOk;
    COMMTIMEOUTS timeouts = timeouts_;
    if (timeoutMs <= 0) {
      // Whatever has arrived, at once.
      timeouts.ReadIntervalTimeout = MAXDWORD;
      timeouts.ReadTotalTimeoutConstant = 0;
    } else {
      // A total constant: ReadFile returns when `count` bytes are in or the
      // time-out passed, whichever comes first.
      timeouts.ReadIntervalTimeout = 0;
      timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(timeoutMs);
    }
    if (!applyTimeouts(timeouts)) return fail(kBridgePortSetupFailed, "SetCommTimeouts");
    DWORD got = 0;
    const BOOL ok = ReadFile(handle_, buffer, static_cast<DWORD>(count), &got, nullptr);
    received = static_cast<int32_t>(got);
    if (!ok) return fail(kBridgeIoFailed, "ReadFile " + path_);
    return kBridgeOk;
  }

  uint32_t clear() override {
    if (closed_) return kBridgeNotConnected;
    if (!PurgeComm(handle_, PURGE_RXCLEAR | PURGE_RXABORT)) return fail(kBridgePortSetupFailed, "PurgeComm");
    return kBridgeOk;
  }

  void shutdown() override {
    closed_ = true;
    // Ends a read in progress on another thread early where the driver allows.
    CancelIoEx(handle_, nullptr);
  }

 private:
  // The driver keeps the time-outs until they are set again, and a read
  // reads only the read fields as a write only the write ones: the port is
  // told only when a field changes. Each read and write of a transfer would
  // otherwise cost a system call (and under Wine a server round trip).
  // Called with io_ held.
  bool applyTimeouts(const COMMTIMEOUTS& wanted) {
    if (timeoutsKnown_ && std::memcmp(&wanted, &timeouts_, sizeof(wanted)) == 0) return true;
    if (!SetCommTimeouts(handle_, const_cast<COMMTIMEOUTS*>(&wanted))) {
      timeoutsKnown_ = false;
      return false;
    }
    timeouts_ = wanted;
    timeoutsKnown_ = true;
    return true;
  }

  uint32_t fail(uint32_t code, const std::string& what) {
    if (onFailure_) onFailure_(code, systemErrorText(GetLastError(), what));
    return code;
  }

  HANDLE handle_;
  std::string path_;
  FailureSink onFailure_;
  std::timed_mutex io_;
  COMMTIMEOUTS timeouts_{};  // what the port holds when timeoutsKnown_
  bool timeoutsKnown_ = false;
  std::atomic<bool> closed_{false};
};

}  // namespace

OpenResult openPort(const std::string& portName, uint32_t bitsPerSecond, FailureSink onFailure) {
  OpenResult result;
  const std::string path = devicePath(portName);
  HANDLE handle = CreateFileW(toWide(path, kUtf8CodePage)->c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    result.detail = systemErrorText(error, "CreateFile " + path);
    switch (error) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
        result.code = kBridgeNoDevice;
        break;
      case ERROR_ACCESS_DENIED:
      case ERROR_SHARING_VIOLATION:
        result.code = kBridgeDeviceInUse;
        break;
      default:
        result.code = kBridgeOpenFailed;
    }
    return result;
  }
  auto backend = std::make_shared<ComBackend>(handle, path, std::move(onFailure));
  if (backend->configure(bitsPerSecond) != kBridgeOk) {
    result.code = kBridgeOpenFailed;
    result.detail = systemErrorText(GetLastError(), "SetCommState " + path);
    return result;
  }
  PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
  result.backend = std::move(backend);
  return result;
}

}  // namespace veltrin::serial
