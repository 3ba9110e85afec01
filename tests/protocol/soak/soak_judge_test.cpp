// The soak's verdict on a finished run: each rule it checks, shown on a rig
// left the way a faulty run could leave it.
#include <gtest/gtest.h>

#include <functional>

#include "link/frame.h"
#include "link/link_texts.h"
#include "soak/soak_run.h"
#include "upgrade/data_frame.h"
#include "upgrade/loader_codes.h"
#include "upgrade/run_limits.h"
#include "upgrade/upgrade_texts.h"

namespace veltrin::soak {
namespace {

using testsupport::SimRig;
namespace texts = upgrade_texts;

// 300 bytes: two whole blocks and a partial third.
Bytes firmware() {
  Bytes image(300);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 13 + 5);
  return image;
}

// The machine's loader takes `blocks` blocks of the image and, if asked, the end marker.
void loadMachine(SimRig& rig, const Bytes& image, size_t blocks, bool endMarker) {
  uint64_t now = 1000;
  rig.machine.receive({0x5E}, now);
  for (const char* text : {"M", "P", "F"}) rig.machine.receive(buildFrame(toBytes(text)), now);
  for (size_t b = 0; b < blocks; ++b) {
    rig.machine.receive(buildDataFrame(image, b, static_cast<uint8_t>(b + 1)), now += 100000);
  }
  if (endMarker) rig.machine.receive({0x04, 0x00, 0x00, 0x00}, now += 100000);
}

void showCompletion(SimRig& rig) {
  rig.host.appendText(kMessagePanel, std::string(texts::kCompletedPrefix) + "1.5" + texts::kSecondsSuffix);
  rig.host.setText(kCounterField, "1");
}

struct JudgeCase {
  const char* name;
  std::function<void(SimRig&, const Bytes&)> leave;
  SoakOutcome outcome;
  bool falseSuccess;
  std::vector<std::string> violations;
};

TEST(SoakJudge, EachRuleIsCheckedOnTheRigTheRunLeft) {
  const JudgeCase cases[] = {
      {"completion with the whole image and the end marker",
       [](SimRig& rig, const Bytes& image) {
         loadMachine(rig, image, 3, true);
         showCompletion(rig);
       },
       SoakOutcome::Completed, false, {}},
      {"completion with a block missing",
       [](SimRig& rig, const Bytes& image) {
         loadMachine(rig, image, 2, true);
         showCompletion(rig);
       },
       SoakOutcome::Completed, true, {"FALSE SUCCESS: flash differs from the image"}},
      {"completion without the end marker",
       [](SimRig& rig, const Bytes& image) {
         loadMachine(rig, image, 3, false);
         showCompletion(rig);
       },
       SoakOutcome::Completed, true, {"FALSE SUCCESS: no end marker taken"}},
      {"completion shown, counter unchanged",
       [](SimRig& rig, const Bytes& image) {
         loadMachine(rig, image, 3, true);
         rig.host.setText(kMessagePanel, texts::kUpdating);
         rig.host.appendText(kMessagePanel, texts::kCompletedPrefix);
       },
       SoakOutcome::Other, false,
       {"completion shown, counter unchanged", "run ended with the panel on \"" + std::string(texts::kUpdating) + "\""}},
      {"stopped cleanly",
       [](SimRig& rig, const Bytes&) { rig.host.setText(kMessagePanel, texts::kUpgradeStopped); },
       SoakOutcome::Stopped, false, {}},
      {"communication failure",
       [](SimRig& rig, const Bytes&) { rig.host.setText(kMessagePanel, texts::kCommunicationFailed); },
       SoakOutcome::CommunicationFailure, false, {}},
      {"ended while still saying it connects",
       [](SimRig& rig, const Bytes&) { rig.host.setText(kMessagePanel, link_texts::kConnecting); },
       SoakOutcome::Other, false, {"run ended with the panel on \"" + std::string(link_texts::kConnecting) + "\""}},
      {"left running",
       [](SimRig& rig, const Bytes&) {
         rig.host.setText(kMessagePanel, texts::kDeviceLostPanel);
         rig.session.bridge.connectBridge(&rig.state.descriptor, 1);
         rig.state.running = 1;
         rig.host.setText(kUpgradeButton, texts::kStopCaption);
         rig.host.enable(kOpenFileButton, false);
         rig.host.show(kProgressBar, true);
         rig.host.stopClock();
       },
       SoakOutcome::DeviceLost, false,
       {"bridge still open", "running flag still set", "upgrade button reads \"" + std::string(texts::kStopCaption) + "\"",
        "control " + std::to_string(kOpenFileButton) + " left disabled", "progress left shown",
        "clock left stopped"}},
  };
  const Bytes image = firmware();
  for (const auto& c : cases) {
    SimRig rig;
    PackageRecord package = SimRig::matchingPackage(rig.machine.config(), 1);
    package.image = image;
    rig.loadPackage(package);
    const std::string counterBefore = rig.host.textOf(kCounterField);
    c.leave(rig, image);
    const SoakResult result = judgeRun(rig, image, counterBefore);
    EXPECT_EQ(result.outcome, c.outcome) << c.name;
    EXPECT_EQ(result.falseSuccess, c.falseSuccess) << c.name;
    EXPECT_EQ(result.violations, c.violations) << c.name;
  }
}

TEST(SoakJudge, AHitTimeLimitIsAHang) {
  SimRig rig;
  rig.loadPackage(SimRig::matchingPackage(rig.machine.config(), 1));
  rig.host.setLimitUs(1000);
  rig.host.setText(kMessagePanel, texts::kUpgradeStopped);
  rig.host.pumpWait(2000);
  rig.host.pumpWait(10);  // the host looks at the limit when a wait begins
  const SoakResult result = judgeRun(rig, firmware(), rig.host.textOf(kCounterField));
  EXPECT_TRUE(result.hang);
  EXPECT_EQ(result.violations, std::vector<std::string>{"no end within the virtual-time limit"});
}

}  // namespace
}  // namespace veltrin::soak
