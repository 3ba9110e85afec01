/*
 * Turns a Port setting into a PortChoice. After trimming, "auto" and "sim" match in any case. A
 * COM name with or without the device prefix becomes that prefix plus "COM" plus the given digits.
 * Anything else is Invalid.
 */
#include "bridge/port_choice.h"

#include "bridge/text_util.h"

namespace veltrin::bridge {

namespace {

inline constexpr const char* kDevicePrefix = "\\\\.\\";
inline constexpr size_t kMaxPortDigits = 3;  // COM1 .. COM999

// "COMn" with n a positive decimal number without leading zero.
bool isComName(const std::string& name) {
  // A length of 4 to 6 allows one to three digits after "COM".
  if (name.size() < 4 || name.size() > 3 + kMaxPortDigits) return false;
  if (!equalsIgnoringCase(name.substr(0, 3), "COM")) return false;
  // Rejects a leading zero, so "COM0" and "COM03" are Invalid.
  if (name[3] == '0') return false;
  for (size_t i = 3; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

}  // namespace

PortChoice parsePortChoice(const std::string& value) {
  const std::string text = trimBlanks(value);
  if (equalsIgnoringCase(text, "auto")) return {PortKind::Auto, {}};
  if (equalsIgnoringCase(text, "sim")) return {PortKind::Simulated, {}};
  std::string name = text;
  const std::string prefix = kDevicePrefix;
  if (name.compare(0, prefix.size(), prefix) == 0) name = name.substr(prefix.size());
  if (!isComName(name)) return {PortKind::Invalid, {}};
  // Example: "com12" and "\\.\COM12" both give "\\.\COM12", with the letters made upper case.
  return {PortKind::Named, prefix + "COM" + name.substr(3)};
}

}  // namespace veltrin::bridge
