// Peak resident memory (getrusage ru_maxrss) and time of what the window does
// with cfg.ini at start-up and exit (load, store, a raised count), on crafted
// files, each in a process of its own. The storage here is a plain POSIX
// file with the window's rule: the size is asked before a byte is read.
// Reference in the same run: reading the same file whole, nothing else.
// Bounds: below 160 MB and 1 s.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/settings_profile.h"

namespace {

using namespace veltrin;

constexpr size_t kMiB = size_t{1} << 20;
constexpr long kBoundKb = 160 * 1000;
constexpr double kBoundSeconds = 1.0;
const std::vector<std::string> kBaudEntries = {"4800",  "9600",  "19200",  "38400",
                                               "51200", "57600", "102400", "115200"};

class PosixSettingsFile : public SettingsStorage {
 public:
  explicit PosixSettingsFile(std::string path) : path_(std::move(path)) {}
  Contents read(size_t limit) override {
    Contents contents;
    struct stat info {};
    if (stat(path_.c_str(), &info) != 0) return contents;
    contents.state = ProfileState::kReadable;
    if (static_cast<size_t>(info.st_size) > limit) {
      contents.tooLarge = true;
      return contents;
    }
    contents.bytes = readWhole(path_);
    return contents;
  }
  void replace(const std::string& bytes) override {
    const std::string temporary = path_ + ".new";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) return;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) == 0 && ok) std::rename(temporary.c_str(), path_.c_str());
  }

  static std::string readWhole(const std::string& path) {
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
  }

 private:
  std::string path_;
};

struct Figures {
  long maxRssKb = 0;
  double seconds = 0;
  size_t fileBytesAfter = 0;
};

// Runs `work` in a child; its peak RSS, its time and the file's size after.
template <typename F>
bool measure(const std::string& path, F&& work, Figures& figures) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    dprintf(fds[1], "%ld %.6f", usage.ru_maxrss, seconds);
    _exit(0);
  }
  close(fds[1]);
  char line[128] = {};
  const ssize_t got = read(fds[0], line, sizeof(line) - 1);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  struct stat info {};
  figures.fileBytesAfter = stat(path.c_str(), &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
  return got > 0 && std::sscanf(line, "%ld %lf", &figures.maxRssKb, &figures.seconds) == 2;
}

bool writeFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Start-up's load, the exit's store and a raised count, as the window runs them.
void startAndExit(const std::string& path) {
  PosixSettingsFile file(path);
  SettingsProfile profile(file);
  RememberedSettings settings(profile);
  settings.load(kBaudEntries, "C:\\tools");
  settings.storeCount("1");
  settings.store({"9600", "D:\\pkg\\a.mub", "1"});
}

struct Case {
  const char* name;
  size_t size;
  std::string (*make)();
};

const std::string kSettingsLines = "[Port]\r\nBaudRate=9600\r\n[ImportHistory]\r\nCount=0\r\n";

}  // namespace

int main() {
  // Each file is made, written and dropped before the measured children
  // start, so they inherit none of it.
  const Case cases[] = {
      {"32 MiB of line breaks", 32 * kMiB, [] { return std::string(32 * kMiB, '\n'); }},
      {"1 MiB of line breaks (bound)", kMiB, [] { return std::string(kMiB, '\n'); }},
      {"1 MiB: settings, one long line", kMiB,
       [] { return kSettingsLines + std::string(kMiB - kSettingsLines.size(), 'x'); }},
  };
  const std::string path = "/tmp/bench_settings_memory." + std::to_string(getpid()) + ".ini";
  std::printf("%-32s %10s %12s %9s %12s | %15s %11s\n", "cfg.ini", "bytes", "peak RSS MB", "time s", "after bytes",
              "read-only RSS MB", "read-only s");
  bool met = true;
  for (const Case& c : cases) {
    Figures reference;
    Figures ours;
    // Made in a child: a child starts with its parent's peak, so the parent
    // never holds a file's bytes.
    const pid_t maker = fork();
    if (maker == 0) _exit(writeFile(path, c.make()) ? 0 : 1);
    int made = 0;
    waitpid(maker, &made, 0);
    if (maker < 0 || !WIFEXITED(made) || WEXITSTATUS(made) != 0 ||
        !measure(path, [&] { volatile size_t n = PosixSettingsFile::readWhole(path).size(); (void)n; }, reference) ||
        !measure(path, [&] { startAndExit(path); }, ours)) {
      std::printf("%-32s could not be measured\n", c.name);
      return 1;
    }
    met = met && ours.maxRssKb < kBoundKb && ours.seconds < kBoundSeconds;
    std::printf("%-32s %10zu %12.1f %9.3f %12zu | %15.1f %11.3f\n", c.name, c.size,
                static_cast<double>(ours.maxRssKb) / 1000.0, ours.seconds, ours.fileBytesAfter,
                static_cast<double>(reference.maxRssKb) / 1000.0, reference.seconds);
  }
  unlink(path.c_str());
  unlink((path + ".new").c_str());
  std::printf("bound: peak RSS below %ld MB and below %.0f s: %s\n", kBoundKb / 1000, kBoundSeconds,
              met ? "met" : "NOT met");
  return met ? 0 : 1;
}
