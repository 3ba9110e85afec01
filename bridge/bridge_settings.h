#pragma once
// BridgeMini.ini: which back end the library drives and how the simulated
// machine is set up. The file is GBK; values are kept as the file's bytes.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace veltrin::bridge {

inline constexpr const char* kSettingsFileName = "BridgeMini.ini";
inline constexpr const char* kPortEnvironmentVariable = "VELTRIN_BRIDGE_PORT";
inline constexpr const char* kBridgeSection = "Bridge";
inline constexpr const char* kMachineSection = "Machine";
inline constexpr const char* kPortKey = "Port";
inline constexpr const char* kTraceKey = "Trace";
inline constexpr const char* kSimDumpKey = "SimDump";
inline constexpr const char* kDefaultPort = "auto";
// A file over this size is not read: the defaults apply, as without a file.
inline constexpr size_t kMaxSettingsFileBytes = size_t{1} << 20;

struct BridgeSettings {
  std::string port = kDefaultPort;  // "auto", "sim", "COM3", "\\.\COM12"
  std::string tracePath;            // empty: no trace
  std::string simDumpPath;          // empty: no dump of the simulated machine
  // [Machine] entries in file order, for the machine model's applySetting.
  std::vector<std::pair<std::string, std::string>> machine;
};

// Reads the INI text. Section and key names compare without regard to ASCII
// case; values are trimmed of blanks and of one pair of surrounding quotes.
// Lines starting with ';' or '#' are comments. Unknown sections are ignored.
BridgeSettings parseBridgeSettings(const std::string& text);

// The port chosen: the environment variable when set and not blank,
// otherwise the file's value.
std::string effectivePort(const BridgeSettings& settings, const char* environmentValue);

}  // namespace veltrin::bridge
