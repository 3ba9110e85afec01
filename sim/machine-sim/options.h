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
  bool help = false;
};

inline constexpr const char* kUsage =
    "usage: machine-sim [--baud N] [--set key=value]... [--link PATH]\n"
    "                   [--dump-image FILE] [--log FILE] [--exit-after-upgrade] [--keep-version]\n"
    "Serves the simulated machine on a pseudo-terminal; prints its slave path first.\n"
    "After an upgrade it reports the package's software version, unless --keep-version.\n";

// False with `error` set for an unknown option, a missing value or a bad number.
bool parseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error);

}  // namespace veltrin::machinesim
