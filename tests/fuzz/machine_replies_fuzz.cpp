// The machine's replies drive the connection sequence and the upgrade run
// (or the model check) on the virtual-time test host. Whatever the machine
// says, a reported completion means every block of the image went out in a
// data frame that the machine acknowledged within the reply window.
#include <string>

#include "fuzz_target.h"
#include "scripted_machine.h"
#include "testsupport/sim_rig.h"
#include "upgrade/run_control.h"
#include "upgrade/loader_codes.h"
#include "upgrade/run_limits.h"
#include "upgrade/upgrade_texts.h"

using namespace veltrin;

namespace {

// A data frame's reply counts when it arrives within this window of the frame.
constexpr uint64_t kReplyWindowUs = 4000ull * 1000;
constexpr size_t kImageBlocks = 3;
constexpr uint64_t kVirtualLimitUs = 600ull * 1000 * 1000;

bool isDataFrame(const Bytes& bytes) {
  return bytes.size() == upgrade_codes::kDataFrameSize && bytes[0] == upgrade_codes::kDataFrameStart;
}

Bytes blockOf(const Bytes& image, size_t k) {
  Bytes block(upgrade_codes::kBlockSize, upgrade_codes::kErasedByte);
  const size_t start = k * upgrade_codes::kBlockSize;
  for (size_t n = 0; n < block.size() && start + n < image.size(); ++n) block[n] = image[start + n];
  return block;
}

// How many blocks, in order from the first, went out in a frame that an ACK
// answered within the reply window (before the program wrote anything else).
size_t acknowledgedBlocks(const std::vector<fuzz::LineEvent>& events, const Bytes& image, size_t blocks) {
  size_t done = 0;
  for (size_t e = 0; e < events.size() && done < blocks; ++e) {
    if (events[e].kind != fuzz::LineEvent::Kind::Write || !isDataFrame(events[e].bytes)) continue;
    const Bytes& frame = events[e].bytes;
    bool acked = false;
    for (size_t r = e + 1; r < events.size() && events[r].kind == fuzz::LineEvent::Kind::Delivery; ++r) {
      if (events[r].atUs > events[e].atUs + kReplyWindowUs) break;
      for (uint8_t b : events[r].bytes) acked = acked || b == upgrade_codes::kAck;
    }
    const Bytes payload(frame.begin() + 3, frame.begin() + 3 + static_cast<std::ptrdiff_t>(upgrade_codes::kBlockSize));
    if (acked && payload == blockOf(image, done)) ++done;
  }
  return done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool modelCheck = (data[0] & 1) != 0;
  testsupport::SimRig rig;
  rig.host.setLimitUs(kVirtualLimitUs);
  rig.loadPackage(testsupport::SimRig::matchingPackage(rig.machine.config(), kImageBlocks));
  fuzz::ScriptedMachine machine(data + 1, size - 1, rig.clock, rig.state);
  Session session{rig.state, machine.api(), rig.host};
  if (modelCheck) {
    modelCheckCommand(session);
  } else {
    upgradeCommand(session);
  }

  const std::string panel = rig.host.panelText();
  const bool completed = panel.find(upgrade_texts::kCompletedPrefix) != std::string::npos;
  fuzz::require(!modelCheck || !completed, "a model check never reports an upgrade");
  if (completed) {
    fuzz::require(acknowledgedBlocks(machine.events(), rig.state.package.image, kImageBlocks) == kImageBlocks,
                  "completion only after every block was acknowledged within the reply window");
  }
  fuzz::require(rig.state.running == 0, "the operation has ended");
  return 0;
}
