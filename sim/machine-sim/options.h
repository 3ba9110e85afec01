#pragma once
// machine-sim's command line.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace veltrin::machinesim {

inline constexpr uint32_t kDefaultBaudRate = 38400;

struct Options {
  uint32_t baudRate = kDefaultBaudRate;
  std::vector<std::pair<std::string, std::string>> settings;  // --set key=value, in order
  std::string linkPath;        // --link: symlink to the pty's slave
  std::string imagePath;       // --dump-image: the flashed image when the upgrade finishes
  std::string logPath;         // --log: hex of every received byte
  bool exitAfterUpgrade = false;
  bool keepVersion = false;  // --keep-version: the old software version after an upgrade
  bool reportPacing = false;   // --report-pacing: how late the line's events came, at exit
  bool realtime = false;       // --realtime: pace at the lowest real-time priority where allowed
  bool help = false;
};

inline constexpr const char* kUsage =
    "usage: machine-sim [--baud N] [--set key=value]... [--link PATH]\n"
    "                   [--dump-image FILE] [--log FILE] [--exit-after-upgrade] [--keep-version]\n"
    "                   [--report-pacing] [--realtime]\n"
    "Serves the simulated machine on a pseudo-terminal; prints its slave path first.\n"
    "After an upgrade it reports the package's software version, unless --keep-version.\n"
    "--report-pacing prints at exit, on standard error, how late the bytes reached\n"
    "the machine and the program after their due times (mean and worst).\n"
    "--realtime paces at the lowest real-time priority (SCHED_FIFO) where the\n"
    "system allows it, so other processes' load delays the line less.\n";

// False with `error` set for an unknown option, a missing value or a bad number.
bool parseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error);

}  // namespace veltrin::machinesim
