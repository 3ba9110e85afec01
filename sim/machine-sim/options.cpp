/*
 * Parses machine-sim's arguments into Options in one pass. Five flags set booleans, and five
 * options take the next argument as their value. The first unknown option, missing value, bad baud
 * rate or malformed --set ends parsing with an error. A repeated value option overwrites the
 * earlier value, except --set, which appends.
 */
#include "sim/machine-sim/options.h"

#include <cerrno>
#include <cstdlib>

namespace veltrin::machinesim {

namespace {

// Accepts plain decimal 1..4000000 only. The leading-digit test rejects the signs and spaces
// strtoul would skip, and *end rejects trailing text such as "9600x".
bool parseBaud(const std::string& text, uint32_t& baud) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value == 0 || value > 4000000) return false;
  baud = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

bool parseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // Setting the flag does not stop parsing, so a later bad option still fails.
    if (option == "--help" || option == "-h") {
      options.help = true;
      continue;
    }
    if (option == "--keep-version") {
      options.keepVersion = true;
      continue;
    }
    if (option == "--exit-after-upgrade") {
      options.exitAfterUpgrade = true;
      continue;
    }
    if (option == "--report-pacing") {
      options.reportPacing = true;
      continue;
    }
    if (option == "--realtime") {
      options.realtime = true;
      continue;
    }
    const bool takesValue = option == "--baud" || option == "--set" || option == "--link" ||
                            option == "--dump-image" || option == "--log";
    if (!takesValue) {
      error = "unknown option: " + option;
      return false;
    }
    if (i + 1 >= arguments.size()) {
      error = option + " needs a value";
      return false;
    }
    const std::string& value = arguments[++i];
    if (option == "--baud") {
      if (!parseBaud(value, options.baudRate)) {
        error = "bad baud rate: " + value;
        return false;
      }
    } else if (option == "--set") {
      // equals == 0 rejects an empty key, while an empty value ("mode=") is kept. Only the first
      // '=' splits, so "a=b=c" gives key a and value b=c.
      const size_t equals = value.find('=');
      if (equals == std::string::npos || equals == 0) {
        error = "--set wants key=value: " + value;
        return false;
      }
      options.settings.emplace_back(value.substr(0, equals), value.substr(equals + 1));
    } else if (option == "--link") {
      options.linkPath = value;
    } else if (option == "--dump-image") {
      options.imagePath = value;
    } else {
      options.logPath = value;
    }
  }
  return true;
}

}  // namespace veltrin::machinesim
