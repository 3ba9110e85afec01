/*
 * Holds the trace path under a mutex with an atomic flag mirroring whether one is set, so
 * tracing() needs no lock; each traceCall opens the file, appends one line and closes it.
 */
#include "bridge/win32/trace.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace veltrin::bridge {

namespace {
std::mutex traceMutex;
std::string tracePath;
std::atomic<bool> traceOn{false};
}  // namespace

bool tracing() { return traceOn.load(std::memory_order_relaxed); }

void setTracePath(const std::string& path) {
  const std::lock_guard<std::mutex> lock(traceMutex);
  tracePath = path;
  traceOn = !path.empty();
}

void traceCall(const char* call, uint32_t result, const std::string& detail) {
  if (!tracing()) return;
  const std::lock_guard<std::mutex> lock(traceMutex);
  // Checked again under the lock, since the path may have been cleared after the unlocked check.
  if (tracePath.empty()) return;
  std::FILE* file = std::fopen(tracePath.c_str(), "ab");
  if (file == nullptr) return;
  std::fprintf(file, "%s -> 0x%08X%s%s\r\n", call, static_cast<unsigned>(result),
               detail.empty() ? "" : " ", detail.c_str());
  std::fclose(file);
}

std::string systemError(unsigned long errorNumber, const std::string& what) {
  return "Error " + std::to_string(errorNumber) + ": " + what;
}

}  // namespace veltrin::bridge
