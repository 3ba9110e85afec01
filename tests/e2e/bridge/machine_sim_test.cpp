// machine-sim as a program: started with its options, talked to through the
// pseudo-terminal slave it prints, as Wine's COM port would.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/unit/bridge/scripted_upgrade.h"

// posix_spawn takes the environment explicitly; passing this gives machine-sim the test's own.
extern char** environ;

namespace veltrin::bridge::test {
namespace {

using Clock = std::chrono::steady_clock;

long long millisSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::string fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// One machine-sim process and its first line of output.
class MachineSim {
 public:
  explicit MachineSim(const std::vector<std::string>& options) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> args = {MACHINE_SIM_PATH};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, MACHINE_SIM_PATH, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Closing the write end here leaves the child as the pipe's only writer, so a sim that exits
    // without printing gives end of file instead of a wait until the timeout.
    close(pipeFds[1]);
    output_ = pipeFds[0];
    // Waits up to 5 s for the slave path; an empty line means the sim printed nothing, as with a
    // rejected command line.
    firstLine_ = readLine(5000);
  }
  ~MachineSim() {
    // A sim already reaped by waitExit is not signalled again.
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }
  const std::string& firstLine() const { return firstLine_; }
  // Exit status once ended, or -1 when still running after `ms`.
  int waitExit(int ms) {
    const Clock::time_point start = Clock::now();
    while (millisSince(start) < ms) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        // A death by signal is reported as 128 plus the signal number, so it never reads as a
        // clean 0 or as the usage status 2.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      usleep(10'000);
    }
    return -1;
  }
  int stop() {
    kill(pid_, SIGTERM);
    return waitExit(5000);
  }

 private:
  std::string readLine(int ms) {
    std::string line;
    const Clock::time_point start = Clock::now();
    char c = 0;
    while (millisSince(start) < ms) {
      pollfd watch{output_, POLLIN, 0};
      // Polls in 50 ms steps so the deadline is still checked while nothing arrives.
      if (poll(&watch, 1, 50) <= 0) continue;
      // Stops at the newline, which is dropped, or at end of file or a read error.
      if (read(output_, &c, 1) != 1 || c == '\n') break;
      line += c;
    }
    return line;
  }

  pid_t pid_ = -1;
  int output_ = -1;
  bool exited_ = false;
  std::string firstLine_;
};

// The program's end of the line: the slave in raw mode.
class Port {
 public:
  // O_NOCTTY keeps the slave from becoming the test's controlling terminal.
  explicit Port(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY)) {
    termios raw{};
    if (fd_ >= 0 && tcgetattr(fd_, &raw) == 0) {
      // Raw mode passes every byte unchanged, such as 0x7F and 0x04, which the terminal line
      // discipline would otherwise take as editing or end-of-file characters.
      cfmakeraw(&raw);
      tcsetattr(fd_, TCSANOW, &raw);
    }
  }
  ~Port() {
    if (fd_ >= 0) close(fd_);
  }
  bool isOpen() const { return fd_ >= 0; }
  bool write(const std::string& bytes) {
    return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  std::string read(int count, int ms) {
    std::string got;
    const Clock::time_point start = Clock::now();
    while (static_cast<int>(got.size()) < count) {
      const long long left = ms - millisSince(start);
      if (left <= 0) break;
      pollfd watch{fd_, POLLIN, 0};
      if (poll(&watch, 1, static_cast<int>(left)) <= 0) continue;
      char buffer[256];
      // Never asks for more than is still wanted, so later bytes stay for the next read.
      const ssize_t n = ::read(fd_, buffer, std::min<size_t>(sizeof(buffer), count - got.size()));
      if (n > 0) got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }

 private:
  int fd_;
};

TEST(MachineSimProgram, AnswersOnItsSlaveWithTheSetIdentityAcrossReopens) {
  // The doubled backslashes pass the escapes to machine-sim as text, for it to turn into bytes.
  MachineSim sim({"--set", "programNumber=\\xB5\\xE3\\xB3\\xAE\\xBB\\xFA", "--set",
                  "softwareVersion=3.1"});
  ASSERT_EQ(sim.firstLine().rfind("/dev/", 0), 0u) << sim.firstLine();
  {
    Port port(sim.firstLine());
    ASSERT_TRUE(port.isOpen());
    ASSERT_TRUE(port.write("\x7F"));
    // The probe is answered with four bytes. Each identity frame is read as its text's length plus
    // five: 6 + 5 = 11 here.
    EXPECT_EQ(port.read(4, 500), "QMRX");
    ASSERT_TRUE(port.write("M"));
    EXPECT_EQ(port.read(11, 500), identityFrame("\xB5\xE3\xB3\xAE\xBB\xFA"));
    ASSERT_TRUE(port.write("F"));
    EXPECT_EQ(port.read(8, 500), identityFrame("3.1"));
  }
  // The program closes the port and opens it again.
  Port again(sim.firstLine());
  // The hardware version was not set, so the default H1.0 answers, from the same process after the
  // reopen.
  ASSERT_TRUE(again.write("P"));
  EXPECT_EQ(again.read(9, 500), identityFrame("H1.0"));
  // SIGTERM must end machine-sim with status 0.
  EXPECT_EQ(sim.stop(), 0);
}

TEST(MachineSimProgram, PacesRepliesAtItsBaudRate) {
  MachineSim sim({"--baud", "4800"});
  Port port(sim.firstLine());
  ASSERT_TRUE(port.isOpen());
  // One byte in and four out, 10 bits each at 4800 bit/s: over 10 ms.
  const Clock::time_point start = Clock::now();
  ASSERT_TRUE(port.write("\x7F"));
  EXPECT_EQ(port.read(4, 1000), "QMRX");
  EXPECT_GE(millisSince(start), 10);
}

TEST(MachineSimProgram, UpgradeDumpsTheImageLogsTheBytesAndExitsWhenAsked) {
  const std::string folder = ::testing::TempDir();
  const std::string image = folder + "machine_sim_image.bin";
  const std::string log = folder + "machine_sim_rx.log";
  const std::string link = folder + "machine_sim_com";
  // Old output is removed first, so a file left by an earlier run cannot pass.
  std::remove(image.c_str());
  std::remove(log.c_str());
  MachineSim sim({"--baud", "115200", "--dump-image", image, "--log", log, "--link", link,
                  "--exit-after-upgrade"});
  char target[256] = {};
  // One byte held back keeps the zero-filled target terminated.
  ASSERT_GT(readlink(link.c_str(), target, sizeof(target) - 1), 0);
  EXPECT_EQ(std::string(target), sim.firstLine());
  {
    Port port(link);
    ASSERT_TRUE(port.isOpen());
    const std::string firmware = testFirmware();
    ASSERT_EQ(runScriptedUpgrade(port, "VT2000", "H1.0", "1.0", firmware), "");
    EXPECT_EQ(sim.waitExit(5000), 0);
    EXPECT_EQ(fileText(image), firmware);
  }
  const std::string received = fileText(log);
  // The log holds the received bytes as hex text: it must begin with the start request 5E and a
  // newline, and must contain the end marker.
  EXPECT_EQ(received.rfind("5E \n", 0), 0u) << received.substr(0, 40);
  EXPECT_NE(received.find("04 00 00 00"), std::string::npos);
  struct stat info {};
  // machine-sim removes its link when it exits after the upgrade.
  EXPECT_NE(lstat(link.c_str(), &info), 0) << "the link outlived machine-sim";
}

TEST(MachineSimProgram, LineFaultsAndStrayBytesFromSetReachThePty) {
  {
    MachineSim sim({"--baud", "115200", "--set", "strayBytes=\\x06"});
    Port port(sim.firstLine());
    ASSERT_TRUE(port.isOpen());
    EXPECT_EQ(port.read(1, 500), "\x06") << "waiting before any request";
  }
  {
    MachineSim sim({"--baud", "115200", "--set", "blockFault=lostReply", "--set", "blockFaultAt=3"});
    Port port(sim.firstLine());
    ASSERT_TRUE(port.isOpen());
    // With the third frame's reply lost, the scripted upgrade stops there, and no answer turns up
    // later.
    EXPECT_EQ(runScriptedUpgrade(port, "VT2000", "H1.0", "1.0", testFirmware()), "data frame 3 not acknowledged");
    EXPECT_EQ(port.read(1, 1000), "") << "lost for good";
  }
  {
    MachineSim sim({"--baud", "115200", "--set", "blockFault=lateReply", "--set", "blockFaultAt=5", "--set",
                    "lateReplyMs=1500"});
    Port port(sim.firstLine());
    ASSERT_TRUE(port.isOpen());
    // The ACK is held 1500 ms, past the script's wait for frame 5, so the script fails and the ACK
    // still arrives within the next second.
    EXPECT_EQ(runScriptedUpgrade(port, "VT2000", "H1.0", "1.0", testFirmware()), "data frame 5 not acknowledged");
    EXPECT_EQ(port.read(1, 1000), "\x06") << "the ACK comes 1.5 s after the frame";
  }
}

struct BadCommandLine {
  const char* name;
  std::vector<std::string> options;
};

TEST(MachineSimProgram, RefusesABadCommandLineWithStatus2) {
  // Each case must print no slave path and exit with status 2. The cases cover an unknown option,
  // a missing or bad value, a --set without '=', an unknown key and a known key with a bad value.
  const BadCommandLine cases[] = {
      {"unknown option", {"--bogus"}},
      {"missing value", {"--baud"}},
      {"bad baud", {"--baud", "fast"}},
      {"set without '='", {"--set", "silent"}},
      {"unknown machine setting", {"--set", "noSuchKey=1"}},
      {"bad machine value", {"--set", "silent=maybe"}},
  };
  for (const BadCommandLine& c : cases) {
    MachineSim sim(c.options);
    EXPECT_EQ(sim.firstLine(), "") << c.name;
    EXPECT_EQ(sim.waitExit(5000), 2) << c.name;
  }
}

}  // namespace
}  // namespace veltrin::bridge::test
