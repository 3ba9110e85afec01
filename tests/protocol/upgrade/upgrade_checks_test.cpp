// The checks before an upgrade: the "UpTool" exemption, hardware and model
// refusals, the production marker, and the two version questions.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "upgrade/upgrade_run.h"
#include "upgrade_fixture.h"

namespace veltrin::upgrade_test {
namespace {

using namespace upgrade_texts;

// Upgraded must complete with no error box; RefusedWithBox must show exactly one error box holding
// the refusal text; RefusedQuietly shows no error box and leaves the refusal only on the panel,
// after a No answer.
enum class Outcome { Upgraded, RefusedWithBox, RefusedQuietly };

struct CheckCase {
  const char* name;
  const char* machineProgram;
  const char* machineHardware;
  const char* machineSoftware;
  const char* packageProgram;
  const char* packageHardware;
  const char* packageSoftware;
  std::string title;
  // answers feed the queued message boxes, and questions must match the yes/no boxes shown, both
  // in the same order.
  std::vector<int> answers;              // to the questions, in order
  std::vector<const char*> questions;    // expected questions, in order
  Outcome outcome;
  // Null for upgraded cases, where the panel text is not checked.
  const char* refusal;                   // panel text of a refusal
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// A title without the production marker, so every check applies.
const std::string kTitle = "Veltrin升级工具v1.1";

// Versions count by leading number: "1.10" and "1.1" differ in text yet ask nothing, "10" is newer
// than "2.0", matching non-numeric texts such as "V2" still ask once, and a difference of
// 0.00000005 is not older. The marker counts only at the end of the title, and a hardware mismatch
// is refused even with it.
const CheckCase kCases[] = {
    {"UpToolSkipsEveryCheck", "UpTool", "HW-X", "9.9", "JQ-2020A", "主板V2.0", "1.0", kTitle, {}, {},
     Outcome::Upgraded, nullptr},
    {"HardwareMismatchRefused", "JQ-2020A", "主板V2.1", "1.0", "JQ-2020A", "主板V2.0", "2.0", kTitle, {}, {},
     Outcome::RefusedWithBox, kHardwareMismatch},
    {"HardwareMismatchRefusedEvenWithMarker", "JQ-2020A", "主板V2.1", "1.0", "JQ-2020A", "主板V2.0", "2.0",
     kGbkMarkerTitle, {}, {}, Outcome::RefusedWithBox, kHardwareMismatch},
    {"HardwareComparedCaseSensitively", "JQ-2020A", "hw1", "1.0", "JQ-2020A", "HW1", "2.0", kTitle, {}, {},
     Outcome::RefusedWithBox, kHardwareMismatch},
    {"ModelMismatchRefused", "JQ-2020B", "主板V2.0", "1.0", "JQ-2020A", "主板V2.0", "2.0", kTitle, {}, {},
     Outcome::RefusedWithBox, kModelMismatch},
    {"MarkerOnlyCountsAtTheEnd", "JQ-2020B", "主板V2.0", "1.0", "JQ-2020A", "主板V2.0", "2.0",
     std::string("生产专用") + " v1", {}, {}, Outcome::RefusedWithBox, kModelMismatch},
    {"MarkerExemptsModelAndVersions", "JQ-2020B", "主板V2.0", "3.0", "JQ-2020A", "主板V2.0", "3.0",
     kGbkMarkerTitle, {}, {}, Outcome::Upgraded, nullptr},
    {"MarkerAloneAsTitle", "JQ-2020B", "主板V2.0", "3.0", "JQ-2020A", "主板V2.0", "1.0", "生产专用", {}, {},
     Outcome::Upgraded, nullptr},
    {"SameVersionYesThenNoSecondQuestion", "JQ-2020A", "主板V2.0", "1.05", "JQ-2020A", "主板V2.0", "1.05",
     kTitle, {kIdYes}, {kSameVersionQuestion}, Outcome::Upgraded, nullptr},
    {"SameVersionNoRefuses", "JQ-2020A", "主板V2.0", "1.05", "JQ-2020A", "主板V2.0", "1.05", kTitle, {kIdNo},
     {kSameVersionQuestion}, Outcome::RefusedQuietly, kSameVersionCancelled},
    {"OlderPackageYesGoesOn", "JQ-2020A", "主板V2.0", "1.2", "JQ-2020A", "主板V2.0", "1.1", kTitle, {kIdYes},
     {kOlderVersionQuestion}, Outcome::Upgraded, nullptr},
    {"OlderPackageNoRefuses", "JQ-2020A", "主板V2.0", "1.2", "JQ-2020A", "主板V2.0", "1.1", kTitle, {kIdNo},
     {kOlderVersionQuestion}, Outcome::RefusedQuietly, kOlderVersionCancelled},
    {"TextsDifferNumbersEqualAskNothing", "JQ-2020A", "主板V2.0", "1.10", "JQ-2020A", "主板V2.0", "1.1", kTitle,
     {}, {}, Outcome::Upgraded, nullptr},
    {"NumbersNotTextsDecideOlder", "JQ-2020A", "主板V2.0", "2.0", "JQ-2020A", "主板V2.0", "10", kTitle, {}, {},
     Outcome::Upgraded, nullptr},
    {"OneZeroAndOneZeroZeroAskNothing", "JQ-2020A", "主板V2.0", "1.0", "JQ-2020A", "主板V2.0", "1.00", kTitle,
     {}, {}, Outcome::Upgraded, nullptr},
    {"SameNonNumericVersionAsksOnce", "JQ-2020A", "主板V2.0", "V2", "JQ-2020A", "主板V2.0", "V2", kTitle,
     {kIdYes}, {kSameVersionQuestion}, Outcome::Upgraded, nullptr},
    {"NonNumericMachineVersionCountsAsZero", "JQ-2020A", "主板V2.0", "beta", "JQ-2020A", "主板V2.0", "0.5",
     kTitle, {}, {}, Outcome::Upgraded, nullptr},
    {"TinyDifferenceIsNotOlder", "JQ-2020A", "主板V2.0", "1.00000005", "JQ-2020A", "主板V2.0", "1.0", kTitle,
     {}, {}, Outcome::Upgraded, nullptr},
    {"NegativePackageVersionIsOlder", "JQ-2020A", "主板V2.0", "0", "JQ-2020A", "主板V2.0", "-1", kTitle,
     {kIdNo}, {kOlderVersionQuestion}, Outcome::RefusedQuietly, kOlderVersionCancelled},
};

class UpgradeChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(UpgradeChecks, AskRefuseOrGoOn) {
  const CheckCase& c = GetParam();
  // The machine reports the case's program, hardware and software texts.
  SimRig rig(testsupport::machineWith({{"programNumber", c.machineProgram},
                                       {"hardwareVersion", c.machineHardware},
                                       {"softwareVersion", c.machineSoftware}}));
  PackageRecord package;
  package.programNumber = c.packageProgram;
  package.hardwareVersion = c.packageHardware;
  package.softwareVersion = c.packageSoftware;
  package.image = firmware(3 * 128);
  rig.loadPackage(package);
  // The title is the text checked for the marker and must be the caption of every box.
  rig.host.setWindowTitle(c.title);
  // Answers are queued before the run so each question box takes the next one in order.
  for (int answer : c.answers) rig.host.answerNextBox(answer);
  bringOnLine(rig);

  const RunOutcome outcome = runUpgrade(rig.session, package).outcome;
  const bool result = outcome == RunOutcome::Completed;

  std::vector<std::string> asked;
  std::vector<std::string> errors;
  // Yes/no boxes with an exclamation icon are questions; every other box must be an OK box with an
  // error icon.
  for (const auto& box : rig.host.boxes()) {
    EXPECT_EQ(box.caption, c.title);
    if (box.flags == (kMbYesNo | kMbIconExclamation)) {
      asked.push_back(box.text);
    } else {
      EXPECT_EQ(box.flags, kMbOk | kMbIconError);
      errors.push_back(box.text);
    }
  }
  EXPECT_EQ(asked, std::vector<std::string>(c.questions.begin(), c.questions.end()));

  if (c.outcome == Outcome::Upgraded) {
    EXPECT_TRUE(result);
    EXPECT_TRUE(errors.empty());
    // A run that goes on never sends the cancel block.
    EXPECT_FALSE(wrote(rig, kCancelBlock));
    expectCompleted(rig, package);
    // The loader was answered with the package's texts, not the machine's.
    EXPECT_EQ(rig.machine.loaderIdentity('M'), package.programNumber);
    EXPECT_EQ(rig.machine.loaderIdentity('P'), package.hardwareVersion);
    EXPECT_EQ(rig.machine.loaderIdentity('F'), package.softwareVersion);
    return;
  }
  // Refusals with or without a box both end as Refused with the case's text on the panel.
  EXPECT_EQ(outcome, RunOutcome::Refused);
  EXPECT_EQ(rig.host.panelText(), c.refusal);
  if (c.outcome == Outcome::RefusedWithBox) {
    EXPECT_EQ(errors, std::vector<std::string>{c.refusal});
  } else {
    EXPECT_TRUE(errors.empty());
  }
  // The cancel byte is the only thing sent, after the box was closed.
  ASSERT_EQ(rig.bridge.writes(), std::vector<Bytes>{kCancelBlock});
  if (!rig.host.boxes().empty()) {
    // Compares times on the shared clock: the cancel write starts no earlier than the last box, so
    // it follows the user's answer.
    EXPECT_GE(rig.bridge.callsOf(BridgeCall::Fn::Write).front().startUs, rig.host.boxes().back().atUs);
  }
  // After the cancel the machine must have left its loader.
  EXPECT_FALSE(rig.machine.inLoader());
  expectNotCompleted(rig);
}

// Each case name becomes the test name, so names must be unique and valid as test identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, UpgradeChecks, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrin::upgrade_test
