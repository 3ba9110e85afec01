// Identity replies that come late. A machine under load answers after the
// 60 ms frame-header wait, so the request is sent again and the answer to
// the first copy is read in the second copy's wait; the answer to the second
// copy is then still on its way when the next letter goes out. Every field
// must hold its own request's text, or the sequence ends with the identity
// failure texts: never the text of another field.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>

#include "link/connect.h"
#include "link/transport.h"
#include "upgrade/run_control.h"
#include "link_rig.h"

namespace veltrin {
namespace {

using namespace linktest;
using testsupport::machineWith;
namespace texts = link_texts;

constexpr ControlId kFields[3] = {kMachineProgramNumber, kMachineHardwareVersion, kMachineSoftwareVersion};

std::string machineTextOf(const sim::MachineConfig& m, int i) {
  const std::string* t[3] = {&m.programNumber, &m.hardwareVersion, &m.softwareVersion};
  return *t[i];
}

const char* delayKeyOf(char letter) {
  if (letter == 'M') return "programNumberDelayUs";
  if (letter == 'P') return "hardwareVersionDelayUs";
  return "softwareVersionDelayUs";
}

TEST(ConnectLateIdentity, LateReplyIsReadAsItsOwnRequestsAnswer) {
  const struct {
    char late;
    uint32_t delayMs;
    int baudIndex;
  } cases[] = {
      // One header wait too late: the second 'M' gets the first one's answer
      // and the second answer lands in the wait for 'P'.
      {'M', 100, 3},
      {'M', 70, 7},
      // Three copies of 'M' still unanswered when 'P' goes out.
      {'M', 200, 3},
      {'M', 150, 0},
      // The leftover lands in the wait for 'F'.
      {'P', 100, 3},
      {'P', 150, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.late) + " " + std::to_string(c.delayMs) + " ms, baud index " +
                 std::to_string(c.baudIndex));
    SimRig rig(machineWith(delayKeyOf(c.late), std::to_string(c.delayMs * 1000)));
    rig.host.setBaudIndex(c.baudIndex);
    rig.host.setLimitUs(10'000'000);

    EXPECT_TRUE(connectAndIdentify(rig.session));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.host.textOf(kFields[i]), machineTextOf(rig.machine.config(), i)) << i;
    EXPECT_TRUE(rig.host.boxes().empty());
    EXPECT_GT(writesOf(rig, toBytes(std::string(1, c.late))), 1u) << "the late letter was asked again";
  }
}

// Four copies of 'M' go unanswered within their waits: the request has failed,
// and the answers that come after it are read by nobody.
TEST(ConnectLateIdentity, ReplyLaterThanEveryAttemptEndsWithTheFailureTexts) {
  SimRig rig(machineWith("programNumberDelayUs", "400000"));
  rig.host.setLimitUs(10'000'000);

  EXPECT_FALSE(connectAndIdentify(rig.session));
  EXPECT_EQ(writesOf(rig, toBytes("M")), 4u);
  EXPECT_FALSE(wrote(rig, toBytes("P")));
  EXPECT_EQ(rig.host.panelText(), texts::kIdentityFailedPanel);
  ASSERT_EQ(rig.host.boxes().size(), 1u);
  EXPECT_EQ(rig.host.boxes()[0].text, texts::kIdentityFailedBox);
  for (ControlId field : kFields) EXPECT_EQ(rig.host.textOf(field), "") << field;
}

// The upgrade run reads the loader's requests byte by byte from the same
// line; a late identity frame still on its way (its payload holds letters
// such as 'F' or 'C') must be gone when the sequence hands the line over.
TEST(ConnectLateIdentity, AnswersStillOwedAreReadAndDroppedBeforeSuccess) {
  for (const char late : {'M', 'F'}) {
    SCOPED_TRACE(std::string(1, late));
    SimRig rig(machineWith({{"softwareVersion", "FC1.0"}, {delayKeyOf(late), "100000"}}));
    rig.host.setLimitUs(10'000'000);

    ASSERT_TRUE(connectAndIdentify(rig.session));
    EXPECT_EQ(rig.host.textOf(kMachineSoftwareVersion), "FC1.0");
    EXPECT_EQ(readBytes(rig.session, 64), Bytes{}) << "nothing more arrives after the sequence";
  }
}

// The same from the upgrade button: the machine's loader gets the package's
// texts and the whole image, and no 'M' or 'C' of a late software version
// frame is taken for the loader's own request.
TEST(ConnectLateIdentity, UpgradeAfterLateAnswersFlashesTheWholeImage) {
  SimRig rig(machineWith({{"softwareVersion", "1.05MC"}, {"softwareVersionDelayUs", "100000"}}));
  rig.host.setLimitUs(60'000'000);
  PackageRecord package = SimRig::matchingPackage(rig.machine.config(), 6);
  package.softwareVersion = "9.50";  // newer: no question
  rig.loadPackage(package);

  upgradeCommand(rig.session);

  EXPECT_EQ(rig.host.textOf(kMachineSoftwareVersion), "1.05MC");
  EXPECT_TRUE(rig.machine.upgradeFinished());
  EXPECT_EQ(rig.machine.flashImage(), package.image);
  EXPECT_EQ(rig.machine.loaderIdentity('F'), "9.50");
  EXPECT_EQ(rig.host.textOf(kCounterField), "1");
}

// Two fields with the same text: the leftover answer to 'M' and the answer
// to 'P' look alike, and either one gives 'P' the right text.
TEST(ConnectLateIdentity, EqualTextsOfTwoFieldsStillReadRight) {
  SimRig rig(machineWith({{"programNumber", "V1"}, {"hardwareVersion", "V1"}, {"programNumberDelayUs", "100000"}}));
  rig.host.setLimitUs(10'000'000);

  EXPECT_TRUE(connectAndIdentify(rig.session));
  EXPECT_EQ(rig.host.textOf(kMachineProgramNumber), "V1");
  EXPECT_EQ(rig.host.textOf(kMachineHardwareVersion), "V1");
  EXPECT_EQ(rig.host.textOf(kMachineSoftwareVersion), rig.machine.config().softwareVersion);
}

// --- many machines ---------------------------------------------------------

class Draw {
 public:
  explicit Draw(uint64_t seed) : engine_(seed) {}
  uint64_t between(uint64_t low, uint64_t high) { return low + engine_() % (high - low + 1); }
  bool chance(int percent) { return between(0, 99) < static_cast<uint64_t>(percent); }

 private:
  std::mt19937_64 engine_;
};

struct LatePlan {
  sim::MachineConfig machine;
  int baudIndex = 3;
  bool spoils = false;
  std::string description;
};

// Texts from a small pool, so that two fields sometimes share a text; delays
// of none to several header waits on any letter; sometimes a few spoiled or
// unanswered replies on top, or the cable pulled at a request and plugged
// back in (the sequence then starts over from the handshake).
LatePlan drawPlan(uint64_t seed) {
  static const char* const kPool[] = {"JQ-2020A", "主板V2.0", "1.05", "", "V1"};
  Draw d(seed);
  LatePlan plan;
  plan.machine = testsupport::defaultMachine();
  if (d.chance(50)) {
    plan.machine.programNumber = kPool[d.between(0, 4)];
    plan.machine.hardwareVersion = kPool[d.between(0, 4)];
    plan.machine.softwareVersion = kPool[d.between(0, 4)];
  }
  for (auto& delay : plan.machine.identityReplyDelayUs) {
    delay = d.chance(40) ? 0 : static_cast<uint32_t>(d.between(0, 400'000));
  }
  plan.baudIndex = static_cast<int>(d.between(0, 7));
  auto& f = plan.machine.faults;
  if (d.chance(30)) {
    static const sim::IdentityFault kKinds[] = {sim::IdentityFault::Silent, sim::IdentityFault::GarbledChecksum,
                                                sim::IdentityFault::FirstByte02};
    static const char kTargets[] = {'M', 'P', 'F', 0};
    f.identity = kKinds[d.between(0, 2)];
    f.identityOn = kTargets[d.between(0, 3)];
    f.identityAttempts = static_cast<int32_t>(d.between(1, 3));
    plan.spoils = true;
  }
  if (d.chance(15)) {
    static const sim::UnplugStep kSteps[] = {sim::UnplugStep::ProgramNumberRequest, sim::UnplugStep::HardwareRequest,
                                             sim::UnplugStep::SoftwareRequest};
    f.unplugOn = kSteps[d.between(0, 2)];
    f.unplugAt = static_cast<int32_t>(d.between(1, 2));
    f.replugAfterMs = static_cast<uint32_t>(d.between(100, 800));
  }
  std::ostringstream out;
  out << "seed " << seed << ": texts '" << plan.machine.programNumber << "' '" << plan.machine.hardwareVersion
      << "' '" << plan.machine.softwareVersion << "', delays us " << plan.machine.identityReplyDelayUs[0] << " "
      << plan.machine.identityReplyDelayUs[1] << " " << plan.machine.identityReplyDelayUs[2] << ", baud index "
      << plan.baudIndex;
  if (plan.spoils) {
    out << ", identity fault " << static_cast<int>(f.identity) << " on '" << (f.identityOn ? f.identityOn : '*')
        << "' x" << f.identityAttempts;
  }
  if (f.unplugOn != sim::UnplugStep::None) {
    out << ", cable pulled at request " << static_cast<int>(f.unplugOn) << " #" << f.unplugAt << " for "
        << f.replugAfterMs << " ms";
  }
  plan.description = out.str();
  return plan;
}

// Whether every reply's header is in within the first frame-header wait
// (the request's own wire time and three bytes of header included).
bool answersInTime(const LatePlan& plan) {
  constexpr uint64_t kHeaderWaitUs = 60'000;
  constexpr uint64_t kMarginUs = 2'000;
  const uint32_t baud = testsupport::kModeBaudRates[plan.baudIndex];
  const uint64_t fourBytesUs = (4 * 10 * 1'000'000ull + baud - 1) / baud;
  for (uint32_t delay : plan.machine.identityReplyDelayUs) {
    if (delay + fourBytesUs + kMarginUs > kHeaderWaitUs) return false;
  }
  return true;
}

// A reply whose header straddles the end of a wait loses its first bytes
// with the failed attempt, and its rest then spoils the next one: such a
// machine may fail cleanly, as may one whose replies come later than four
// attempts. What must never happen is a field showing another field's text.
TEST(ConnectLateIdentity, SeededDelaysAndFaultsNeverPutOneFieldsTextInAnother) {
  constexpr uint64_t kSeeds = 1500;
  int completed = 0;
  int completedWithLateReplies = 0;
  int failed = 0;
  for (uint64_t seed = 1; seed <= kSeeds; ++seed) {
    const LatePlan plan = drawPlan(seed);
    SCOPED_TRACE(plan.description);
    SimRig rig(plan.machine);
    rig.host.setBaudIndex(plan.baudIndex);
    rig.host.setLimitUs(20'000'000);
    rig.host.setLean(true);
    rig.bridge.setRecording(false);

    const bool connected = connectAndIdentify(rig.session);
    ASSERT_FALSE(rig.host.limitHit());
    for (int i = 0; i < 3; ++i) {
      const std::string shown = rig.host.textOf(kFields[i]);
      const std::string own = machineTextOf(plan.machine, i);
      if (connected) {
        ASSERT_EQ(shown, own) << "field " << i;
      } else {
        ASSERT_TRUE(shown.empty() || shown == own) << "field " << i << " shows '" << shown << "'";
      }
    }
    if (connected) {
      ++completed;
      if (!answersInTime(plan)) ++completedWithLateReplies;
      ASSERT_TRUE(rig.host.boxes().empty());
      continue;
    }
    ++failed;
    ASSERT_EQ(rig.host.boxes().size(), 1u);
    ASSERT_EQ(rig.host.boxes()[0].text, texts::kIdentityFailedBox);
    ASSERT_EQ(rig.host.panelText(), texts::kIdentityFailedPanel);
    ASSERT_FALSE(answersInTime(plan) && !plan.spoils) << "a machine that answers in time was not read";
  }
  std::printf("identity read %d times (%d of them with late replies), failed cleanly %d times\n", completed,
              completedWithLateReplies, failed);
}

}  // namespace
}  // namespace veltrin
