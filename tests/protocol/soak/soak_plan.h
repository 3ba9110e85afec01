#pragma once
// One seeded soak run: the machine (identity, loader kind, faults), the
// package, the user's answers and stop click, all drawn from the seed, so
// that a seed replays the same run exactly.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "sim/machine_config.h"

namespace veltrin::soak {

// The faults a run may meet; a run has none to three of them.
enum class SoakFault : uint8_t {
  LostFrame,
  LostReply,
  LateReply,
  GarbledReply,
  DuplicateReply,
  Nak,
  NoReply,
  Cancel,
  Eot,
  Unplug,        // the cable stays out
  UnplugReplug,  // the cable goes back in after a while
  Stray,         // bytes waiting before the handshake
  Handshake,     // spoiled answers to 0x7F or the company code
  Identity,      // spoiled identity frames
  DoubledReply,  // the adapter hands a reply over twice, the copy milliseconds later
  Glitch,        // a stray byte on the line, after a chosen block or at a chosen time
  HeldReply,     // the adapter holds a reply back longer than its latency timer
  Count,
};
inline constexpr int kSoakFaultCount = static_cast<int>(SoakFault::Count);
const char* soakFaultName(SoakFault fault);

struct SoakPlan {
  uint64_t seed = 0;
  sim::MachineConfig machine;
  PackageRecord package;
  int baudIndex = 3;
  bool productionTitle = false;   // the title ends with the production marker
  std::vector<int> boxAnswers;     // Yes/No, in the order the questions come
  std::optional<uint64_t> stopClickUs;  // the user clicks "停止" then
  std::vector<SoakFault> faults;
};

SoakPlan planRun(uint64_t seed);

// One line that says what the run does, for a failure report.
std::string describe(const SoakPlan& plan);

}  // namespace veltrin::soak
