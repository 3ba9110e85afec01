#pragma once
// What a Port value asks for: find the adapter, the simulated machine, or a
// named COM port (opened through its device path).
#include <string>

namespace veltrin::bridge {

enum class PortKind { Auto, Simulated, Named, Invalid };

struct PortChoice {
  PortKind kind = PortKind::Invalid;
  std::string devicePath;  // "\\.\COM3" for Named
};

// "auto" and "sim" compare without case; "COM3" and "\\.\COM12" (any case)
// name a port by number; anything else is Invalid.
PortChoice parsePortChoice(const std::string& value);

}  // namespace veltrin::bridge
