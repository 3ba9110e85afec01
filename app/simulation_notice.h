#pragma once
// Whether the machine on the other end is the bridge library's simulated
// one, and how the window says so: a line ahead of every connection's first
// panel text and a status-bar part. A simulated machine takes every upgrade
// without touching a real one, so a technician must never mistake it for one.
// The title stays as it is: the production-marker check reads it.
#include <string>

#include "core/bridge_api.h"

namespace veltrin {

inline constexpr const char* kSimulatedPanelLine = "【模拟机器】不是真实机器！\r\n";
inline constexpr const char* kSimulatedStatusText = "【模拟机器】";

class SimulationNotice {
 public:
  // `isSimulated` is the library's optional export, or null for a library
  // without it, which is a real one.
  explicit SimulationNotice(IsSimulatedFn isSimulated) : isSimulated_(isSimulated) {}

  // Asks the library before any connection (its settings' choice).
  void refresh(BridgeDescriptor* descriptor);
  // A connect attempt ended with `code`; an open connection is asked about.
  void connected(uint32_t code, BridgeDescriptor* descriptor);
  // The text that replaces the message panel: the first one after an open
  // connection of the simulated machine leads with the marker line.
  std::string panelText(const std::string& text);
  // The status-bar part's text: the marker, or empty.
  std::string statusText() const { return simulated_ ? kSimulatedStatusText : ""; }

 private:
  bool ask(BridgeDescriptor* descriptor) const;

  IsSimulatedFn isSimulated_;
  bool simulated_ = false;
  bool markNextPanelText_ = false;
};

}  // namespace veltrin
