/*
 * POSIX versions of the system facts that mubtool's machine commands use: host name, UTC time,
 * terminal check, error texts, canonical port names and the sorting of open errors.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "tools/system_facts.h"

namespace veltrin::mubtool {

std::string hostName() {
  char name[256] = {};
  // The buffer is zeroed and one byte is held back, so the name stays terminated even when
  // gethostname truncates it.
  if (gethostname(name, sizeof(name) - 1) != 0) return {};
  return name;
}

std::string utcTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  // The stamp takes 20 characters plus the terminator, well within the 32-byte buffer.
  std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// The default slack of 50 us would stretch every 10 us wait five times over.
void useShortSleeps() { prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

bool errorStreamIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::string systemErrorReason(unsigned long error) { return std::strerror(static_cast<int>(error)); }

std::string canonicalPortName(const std::string& port) {
  // With a null buffer realpath allocates the result, which must be freed. A path that does not
  // resolve is returned as given.
  char* real = ::realpath(port.c_str(), nullptr);
  if (real == nullptr) return port;
  std::string name = real;
  std::free(real);
  return name;
}

// Permission, non-terminal and missing-device errors fail the run at once; every other error
// number counts as curable by waiting.
OpenFailure classifyOpenFailure(unsigned long systemError) {
  switch (systemError) {
    case EACCES:
    case EPERM:
      return OpenFailure::PermissionDenied;
    case ENOTTY:
    case EINVAL:  // a device that is no terminal may refuse the terminal calls so
      return OpenFailure::NotATerminal;
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return OpenFailure::NoSuchDevice;
    default:
      return OpenFailure::Curable;
  }
}

}  // namespace veltrin::mubtool
