// Peak resident memory (getrusage ru_maxrss) of loading crafted and
// bound-sized packages. Each file is made by a child process and loaded by
// another, so every figure is one load's own peak. Target: below 160 MB.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "package/hex.h"
#include "package/package_format.h"
#include "package/package_key.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "package/rc4.h"

namespace {

using namespace veltrin;

constexpr size_t kMiB = size_t{1} << 20;
// On Linux, ru_maxrss is in kilobytes. The bound of 160 000 KB is printed as 160 MB by dividing by
// 1000.
constexpr long kTargetKb = 160 * 1000;

// Validly sealed; its "data=" line is `hexLength` repeated digits.
Bytes inflatingPackage(size_t hexLength) {
  std::string body = "id=PN\r\nISPVer=HW\r\nFirmware=SW\r\ndata=";
  // The hex run is 300 MiB of 'A' characters. A load has to refuse it without holding that much
  // memory.
  body.append(hexLength, 'A');
  return writePackageBody(toBytes(body), packageKey());
}

// 1 MiB of varied bytes stating L just under 1 GiB.
Bytes hugeStatedLength() {
  Bytes content(kMiB);
  uint32_t x = 0x9E3779B9u;
  for (uint8_t& b : content) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x);
  }
  // The container states a content length of 0x3FFFFFFF, about 1 GiB, while only 1 MiB of
  // compressed varied bytes follow. Ciphering it with the package key makes it a file the reader
  // accepts as far as that length.
  return rc4(buildContainer(compressContent(content), 0x3FFFFFFFu), packageKey());
}

Bytes boundSizedImage() {
  // The image is exactly kMaxImageSize, the largest a valid package may carry. It uses the same
  // xorshift and padding pattern as the load benchmark.
  Bytes image(kMaxImageSize);
  uint32_t x = 0x2545F491u;
  for (size_t n = 0; n < image.size(); ++n) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    image[n] = (n % 4096) < 3072 ? static_cast<uint8_t>(x) : 0xFF;
  }
  return writePackage(packageFields("PN-BENCH", "HW-1", "SW-2", image), packageKey());
}

bool writeFile(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

Bytes readFile(const std::string& path) {
  Bytes bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  // Reads in 64 KiB chunks until fread returns 0, whether at the end of the file or on an error.
  uint8_t buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

// Runs `run` in a forked child and returns true only when the child exits normally with status 0.
// A failed fork also returns false. The child leaves through _exit, so atexit handlers and static
// destructors from the parent's image never run there.
template <typename F>
bool inChild(F&& run) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) _exit(run() ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

const char* outcomeText(LoadOutcome outcome) {
  switch (outcome) {
    case LoadOutcome::kLoaded: return "loaded";
    case LoadOutcome::kIllegalOrDamaged: return "illegal or damaged";
    case LoadOutcome::kFormatError: return "format error";
  }
  return "?";
}

struct Case {
  const char* name;
  Bytes (*make)();
};

}  // namespace

int main() {
  const Case cases[] = {
      {"crafted: inflates to 300 MiB", [] { return inflatingPackage(300 * kMiB); }},
      {"crafted: states L of 1 GiB", hugeStatedLength},
      {"valid: 32 MiB image (bound)", boundSizedImage},
  };
  // The process id keeps concurrent runs from sharing a file.
  const std::string path = "/tmp/bench_package_memory." + std::to_string(getpid()) + ".mub";
  std::printf("%-32s %12s %20s %14s\n", "package", "file bytes", "outcome", "peak RSS MB");
  bool met = true;
  for (const Case& c : cases) {
    // The package is built in a child of its own, so the big buffers of making it never raise the
    // peak of the measuring child that follows.
    if (!inChild([&] { return writeFile(path, c.make()); })) {
      std::printf("%-32s could not be made\n", c.name);
      return 1;
    }
    // One load per process, so ru_maxrss is that load's peak.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return 1;
    // The child's exit status is ignored here; the result comes back through the pipe instead. If
    // nothing arrives, the parse below fails.
    inChild([&] {
      Bytes file = readFile(path);
      const size_t size = file.size();
      const LoadOutcome outcome = loadPackage(std::move(file), packageKey()).outcome;
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      // Sends three numbers: the file size, the outcome as an int, and ru_maxrss. The parent
      // parses them in this same order.
      dprintf(pipeFds[1], "%zu %d %ld", size, static_cast<int>(outcome), usage.ru_maxrss);
      return true;
    });
    // The parent closes its write end, so read returns after the child's short line instead of
    // waiting on a writer that could still appear. The child has already exited, so its bytes are
    // waiting in the pipe.
    close(pipeFds[1]);
    char line[128] = {};
    const ssize_t got = read(pipeFds[0], line, sizeof(line) - 1);
    close(pipeFds[0]);
    // The file is removed before parsing, so an early return below leaves no file behind.
    unlink(path.c_str());
    size_t size = 0;
    int outcome = 0;
    long maxRssKb = 0;
    if (got <= 0 || std::sscanf(line, "%zu %d %ld", &size, &outcome, &maxRssKb) != 3) return 1;
    met = met && maxRssKb < kTargetKb;
    std::printf("%-32s %12zu %20s %14.1f\n", c.name, size, outcomeText(static_cast<LoadOutcome>(outcome)),
                static_cast<double>(maxRssKb) / 1000.0);
  }
  std::printf("target: peak RSS below %ld MB: %s\n", kTargetKb / 1000, met ? "met" : "NOT met");
  // A missed bound shows up as exit status 1 as well as in the printed line.
  return met ? 0 : 1;
}
