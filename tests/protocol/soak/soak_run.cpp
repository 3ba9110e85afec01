/*
 * Drives one soak run and judges what it left. runPlan builds a SimRig from the plan, applies the
 * baud, title, limit and tracing settings, queues the box answers and schedules stop clicks on
 * virtual time, then calls upgradeCommand once and hands the rig to judgeRun. judgeRun treats a
 * changed counter as a completed run and compares the machine's flash with the padded image;
 * otherwise it maps the panel's last replacement through kFinalTexts. It then adds any controls or
 * state not left idle. Violations therefore appear in a fixed order: hang, completion without
 * count, false success or unknown verdict, then the idle checks.
 */
#include "soak/soak_run.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "link/link_texts.h"
#include "testsupport/sim_rig.h"
#include "upgrade/run_control.h"
#include "upgrade/loader_codes.h"
#include "upgrade/run_limits.h"
#include "upgrade/upgrade_texts.h"

namespace veltrin::soak {

namespace {

using testsupport::PanelOp;
using testsupport::SimRig;

// Pairs a panel text that ends a run with the outcome it stands for; a verdict not listed leaves
// the outcome Other and adds a violation.
struct FinalText {
  const char* text;
  SoakOutcome outcome;
};

// Every text that may stand last in the panel when a run has ended.
const FinalText kFinalTexts[] = {
    {upgrade_texts::kHardwareMismatch, SoakOutcome::Refused},
    {upgrade_texts::kModelMismatch, SoakOutcome::Refused},
    {upgrade_texts::kSameVersionCancelled, SoakOutcome::Refused},
    {upgrade_texts::kOlderVersionCancelled, SoakOutcome::Refused},
    {upgrade_texts::kDeviceLostPanel, SoakOutcome::DeviceLost},
    {link_texts::kNoDevice, SoakOutcome::DeviceLost},
    {link_texts::kUnpluggedInProbe, SoakOutcome::DeviceLost},
    {link_texts::kUnplugged, SoakOutcome::DeviceLost},
    {upgrade_texts::kCommunicationFailed, SoakOutcome::CommunicationFailure},
    {link_texts::kConnectFailed, SoakOutcome::CommunicationFailure},
    {link_texts::kIdentityFailedPanel, SoakOutcome::CommunicationFailure},
    {upgrade_texts::kChipCapacityPanel, SoakOutcome::RefusedByMachine},
    {upgrade_texts::kChecksumPanel, SoakOutcome::RefusedByMachine},
    {upgrade_texts::kUpgradeStopped, SoakOutcome::Stopped},
};

// The panel's last whole-content replacement: the run's verdict (the
// completion text is appended instead, and counted by the counter).
std::string lastReplacement(const std::vector<PanelOp>& log) {
  // Searches from the newest entry, so appended text after the verdict is skipped; a log with no
  // replacement gives an empty string.
  for (auto it = log.rbegin(); it != log.rend(); ++it) {
    if (it->kind == PanelOp::Kind::Replace) return it->text;
  }
  return {};
}

Bytes paddedImage(const Bytes& image) {
  Bytes padded = image;
  // Rounds up to whole blocks and fills with the erased byte; with 128-byte blocks, a 300-byte
  // image becomes 384 bytes.
  padded.resize((image.size() + upgrade_codes::kBlockSize - 1) / upgrade_codes::kBlockSize *
                    upgrade_codes::kBlockSize,
                upgrade_codes::kErasedByte);
  return padded;
}

// The user clicks the button while it reads "停止"; a click on an idle
// button would start another run, which is not what a stop click means.
void clickStop(SimRig& rig) {
  if (rig.host.textOf(kUpgradeButton) == upgrade_texts::kStopCaption) upgradeCommand(rig.session);
}

void checkIdleAfterwards(SimRig& rig, SoakResult& result) {
  auto& v = result.violations;
  if (rig.bridge.isOpen()) v.push_back("bridge still open");
  if (rig.state.running != 0) v.push_back("running flag still set");
  if (rig.host.textOf(kUpgradeButton) != upgrade_texts::kUpgradeIdleCaption)
    v.push_back("upgrade button reads \"" + rig.host.textOf(kUpgradeButton) + "\"");
  // The four controls are checked in this order and named by numeric id, so a test's expected text
  // must use the same id.
  for (ControlId id : {kOpenFileButton, kBaudRateList, kModelCheckButton, kUpgradeButton}) {
    if (!rig.host.isEnabled(id)) v.push_back("control " + std::to_string(id) + " left disabled");
  }
  if (rig.host.isVisible(kProgressBar) || rig.host.isVisible(kPercentLabel)) v.push_back("progress left shown");
  if (!rig.host.clockRunning()) v.push_back("clock left stopped");
}

}  // namespace

const char* soakOutcomeName(SoakOutcome outcome) {
  // Names follow the enum's order; Count or any index past it gives "?".
  static const char* const kNames[] = {"completed", "refused", "device lost", "communication failure",
                                       "refused by machine", "stopped", "other"};
  const auto index = static_cast<size_t>(outcome);
  return index < std::size(kNames) ? kNames[index] : "?";
}

static void printCalls(const testsupport::SimBridge& bridge) {
  static const char* const kNames[] = {"connect", "setMode", "write", "read", "clear", "disconnect"};
  for (const auto& call : bridge.calls()) {
    // One line per recorded call: start time, call name, count, result in hex, and at most the
    // first 12 data bytes, then "..." when there are more.
    std::printf("%10llu us %-10s count %4d result %08X", static_cast<unsigned long long>(call.startUs),
                kNames[static_cast<int>(call.fn)], call.count, call.result);
    for (size_t i = 0; i < std::min<size_t>(call.data.size(), 12); ++i) std::printf(" %02X", call.data[i]);
    std::printf(call.data.size() > 12 ? " ...\n" : "\n");
  }
}

SoakResult runPlan(const SoakPlan& plan, bool trace) {
  SimRig rig(plan.machine);
  rig.host.setBaudIndex(plan.baudIndex);
  if (plan.productionTitle) rig.host.setWindowTitle(rig.host.windowTitle() + upgrade_texts::kProductionMarker);
  // The run is cut off after kHangLimitUs of virtual time, which judgeRun then reports as a hang.
  rig.host.setLimitUs(kHangLimitUs);
  rig.host.setLean(!trace);
  // Calls are recorded only when tracing, since printCalls is the only reader here.
  rig.bridge.setRecording(trace);
  rig.loadPackage(plan.package);
  for (int answer : plan.boxAnswers) rig.host.answerNextBox(answer);
  // The click only acts if the button still reads the stop caption at that moment; see clickStop.
  if (plan.stopClickUs) rig.host.at(*plan.stopClickUs, [&rig] { clickStop(rig); });
  // Still connecting (the upgrade button is disabled once the run itself
  // starts) after this long: the user gives up on a machine that is not there.
  auto stillConnecting = [&rig] { return rig.host.isEnabled(kUpgradeButton); };
  // At kPatienceUs, a run still connecting is stopped, as a user would stop one waiting on a
  // machine that never answers.
  rig.host.at(kPatienceUs, [&rig, stillConnecting] {
    if (stillConnecting()) clickStop(rig);
  });
  // Only for a cable that stays out: when the machine is first seen unplugged, a stop click is
  // scheduled kUnpluggedPatienceUs later in case the command is still connecting.
  if (plan.machine.faults.unplugOn != sim::UnplugStep::None && plan.machine.faults.replugAfterMs == 0) {
    rig.host.when([&rig] { return !rig.machine.plugged(rig.clock.nowUs()); },
                  [&rig, stillConnecting] {
                    rig.host.at(rig.clock.nowUs() + kUnpluggedPatienceUs, [&rig, stillConnecting] {
                      if (stillConnecting()) clickStop(rig);
                    });
                  });
  }
  // Read before the command, so that judgeRun can tell whether this run changed the counter.
  const std::string counterBefore = rig.host.textOf(kCounterField);

  upgradeCommand(rig.session);

  // Judged only after upgradeCommand has returned, so every scheduled click and timeout has
  // already played out.
  SoakResult result = judgeRun(rig, plan.package.image, counterBefore);
  if (trace) printCalls(rig.bridge);
  return result;
}

SoakResult judgeRun(testsupport::SimRig& rig, const Bytes& image, const std::string& counterBefore) {
  SoakResult result;
  result.virtualUs = rig.clock.nowUs();
  result.hang = rig.host.limitHit();
  // A hang is recorded first, yet the verdict and idle checks still run, so a hung run also lists
  // what it left undone.
  if (result.hang) result.violations.push_back("no end within the virtual-time limit");

  const bool counted = rig.host.textOf(kCounterField) != counterBefore;
  const bool completionShown = rig.host.panelText().find(upgrade_texts::kCompletedPrefix) != std::string::npos;
  // The completion prefix counts anywhere in the panel, appended or not; showing it without a
  // counter change is a violation either way.
  if (completionShown && !counted) result.violations.push_back("completion shown, counter unchanged");
  if (counted) {
    result.outcome = SoakOutcome::Completed;
    // A 2-block flash against a 3-block image fails this check; a matching flash without the end
    // marker fails upgradeFinished instead.
    const bool imageRight = rig.machine.flashImage() == paddedImage(image);
    if (!imageRight || !rig.machine.upgradeFinished()) {
      result.falseSuccess = true;
      result.violations.push_back(std::string("FALSE SUCCESS: ") +
                                  (imageRight ? "no end marker taken" : "flash differs from the image"));
    }
  } else {
    const std::string verdict = lastReplacement(rig.host.panelLog());
    const auto known = std::find_if(std::begin(kFinalTexts), std::end(kFinalTexts),
                                     [&](const FinalText& t) { return verdict == t.text; });
    if (known == std::end(kFinalTexts)) {
      // An empty or unknown verdict leaves the outcome Other.
      result.violations.push_back("run ended with the panel on \"" + verdict + "\"");
    } else {
      result.outcome = known->outcome;
    }
  }
  checkIdleAfterwards(rig, result);
  return result;
}

}  // namespace veltrin::soak
