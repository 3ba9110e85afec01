#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <ctime>

#include "tools/system_facts.h"

namespace veltrin::mubtool {

std::string hostName() {
  char name[256] = {};
  if (gethostname(name, sizeof(name) - 1) != 0) return {};
  return name;
}

std::string utcTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// The default slack of 50 us would stretch every 10 us wait five times over.
void useShortSleeps() { prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL); }

bool errorStreamIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool appendToFile(const std::string& utf8Path, const std::string& text) {
  // One write per line on an O_APPEND file: runs of several processes
  // sharing one log do not mix their lines.
  const int fd = ::open(utf8Path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const ssize_t n = ::write(fd, text.data(), text.size());
  const bool closed = ::close(fd) == 0;
  return n == static_cast<ssize_t>(text.size()) && closed;
}

}  // namespace veltrin::mubtool
