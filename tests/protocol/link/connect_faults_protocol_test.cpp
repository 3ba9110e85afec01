// connectAndIdentify when things go wrong: open faults, a silent or wrong
// handshake, rejected identity replies, a pulled cable, and a stop inside
// every kind of wait.
#include <gtest/gtest.h>

#include "link/connect.h"
#include "link_rig.h"
#include "upgrade/run_control.h"

namespace veltrin {
namespace {

using namespace linktest;
using testsupport::machineWith;
using Fn = BridgeCall::Fn;
namespace texts = link_texts;

TEST(ConnectFaults, OpenFaultIsReportedOnceThenRetriedSilently) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> settings;
    const char* text;
  } cases[] = {
      {"no device", {{"plugInAtMs", "2000"}}, texts::kNoDevice},
      {"device number taken", {{"openFailureCode", "0xE0000012"}, {"openFailures", "30"}}, texts::kDeviceNumberTaken},
      {"other fault", {{"openFailureCode", "0xE0000001"}, {"openFailures", "30"}}, texts::kOtherDeviceError},
  };
  for (const auto& c : cases) {
    SimRig rig(machineWith(c.settings));
    ASSERT_TRUE(connectAndIdentify(rig.session)) << c.name;
    // More than ten opens show that the failure was retried.
    EXPECT_GT(rig.bridge.countCalls(Fn::Connect), 10u) << c.name;
    // The fault text appears once despite the many failed opens, and the panel then returns to the
    // connecting text.
    EXPECT_EQ(rig.host.panelReplacements(), (std::vector<std::string>{c.text, texts::kConnecting})) << c.name;
    // SetMode is counted across all the retries of one case.
    EXPECT_EQ(rig.bridge.countCalls(Fn::SetMode), 1u) << "the mode is set only on a successful open";
    EXPECT_TRUE(rig.host.boxes().empty()) << c.name;
  }
}

TEST(ConnectFaults, LowerCaseCodeIsNeverAcceptedUntilTheUserStops) {
  SimRig rig(machineWith({{"handshakeFault", "lowerCase"}, {"handshakeFaultOn", "probe"}}));
  pressedModelCheck(rig);
  std::vector<Bytes> writesBeforeStop;
  // At 5 s of virtual time, the writes so far are kept and the model-check command is given again,
  // which stops the sequence.
  rig.host.at(5'000'000, [&] {
    writesBeforeStop = rig.bridge.writes();
    modelCheckCommand(rig.session);
  });
  EXPECT_FALSE(connectAndIdentify(rig.session));
  // In 5 s this needs more than 40 probes, so the probe is resent until the stop.
  EXPECT_GT(writesOf(rig, {0x7F}), 40u) << "about one probe per 80 ms";
  // The snapshot is taken before the stop, so writes the stop itself causes are not counted.
  EXPECT_EQ(std::count(writesBeforeStop.begin(), writesBeforeStop.end(), toBytes("QMRX")), 0)
      << "the second step was never reached while running";
  EXPECT_EQ(rig.host.panelText(), kModelCheckStopped);
  EXPECT_TRUE(rig.host.boxes().empty());
}

TEST(ConnectFaults, SecondStepSucceedsOnItsTenthAttemptAndGivesUpAfterTen) {
  const struct {
    int silentAttempts;
    bool connected;
  } cases[] = {{9, true}, {10, false}};
  for (const auto& c : cases) {
    SimRig rig(machineWith({{"handshakeFault", "silent"},
                            {"handshakeFaultOn", "code"},
                            {"handshakeFaultAttempts", std::to_string(c.silentAttempts)}}));
    EXPECT_EQ(connectAndIdentify(rig.session), c.connected) << c.silentAttempts;
    EXPECT_EQ(writesOf(rig, toBytes("QMRX")), 10u) << c.silentAttempts;
    if (c.connected) {
      EXPECT_TRUE(rig.host.boxes().empty());
      continue;
    }
    EXPECT_EQ(rig.host.panelText(), texts::kConnectFailed);
    ASSERT_EQ(rig.host.boxes().size(), 1u);
    EXPECT_EQ(rig.host.boxes()[0].text, texts::kConnectFailed);
    EXPECT_EQ(rig.host.boxes()[0].caption, "Veltrin升级工具v1.1");
    EXPECT_EQ(rig.host.boxes()[0].flags, kMbOk | kMbIconError);
    // A failed handshake never goes on to the first identity request.
    EXPECT_FALSE(wrote(rig, toBytes("M")));
  }
}

TEST(ConnectFaults, FourRejectedIdentityRepliesEndWithBothFailureTexts) {
  // Each fault spoils every reply to 'P'. 'P' is sent four times, 'F' never, and no beep sounds.
  for (const char* fault : {"firstByte02", "lowHighChecksum", "garbledChecksum", "silent"}) {
    SimRig rig(machineWith({{"identityFault", fault}, {"identityFaultOn", "P"}}));
    EXPECT_FALSE(connectAndIdentify(rig.session)) << fault;
    EXPECT_EQ(writesOf(rig, toBytes("P")), 4u) << fault;
    EXPECT_FALSE(wrote(rig, toBytes("F"))) << fault;
    EXPECT_EQ(rig.host.panelText(), texts::kIdentityFailedPanel) << fault;
    ASSERT_EQ(rig.host.boxes().size(), 1u) << fault;
    EXPECT_EQ(rig.host.boxes()[0].text, texts::kIdentityFailedBox);
    EXPECT_EQ(rig.host.boxes()[0].caption, "Veltrin升级工具v1.1");
    EXPECT_EQ(rig.host.boxes()[0].flags, kMbOk | kMbIconError);
    EXPECT_EQ(rig.host.textOf(kMachineProgramNumber), "JQ-2020A") << "earlier fields keep their text";
    // The field whose request failed stays empty.
    EXPECT_EQ(rig.host.textOf(kMachineHardwareVersion), "");
    EXPECT_TRUE(rig.host.beeps().empty());
  }
}

TEST(ConnectFaults, ThreeRejectedRepliesThenAGoodOneSucceeds) {
  // Three spoiled replies to 'F' and then a good one: the fourth attempt, the last one allowed,
  // still succeeds.
  SimRig rig(machineWith({{"identityFault", "firstByte02"}, {"identityFaultOn", "F"}, {"identityFaultAttempts", "3"}}));
  EXPECT_TRUE(connectAndIdentify(rig.session));
  EXPECT_EQ(writesOf(rig, toBytes("F")), 4u);
  EXPECT_EQ(rig.host.textOf(kMachineSoftwareVersion), "1.05");
  EXPECT_TRUE(rig.host.boxes().empty());
}

TEST(ConnectFaults, UnplugDuringIdentityReportsOnceReopensAndRestartsTheHandshake) {
  SimRig rig(machineWith({{"unplugOn", "P"}, {"replugAfterMs", "1500"}}));
  std::optional<std::string> programNumberWhilePulled;
  // The callback runs while the cable is out and after more than three opens, so it sees the
  // fields during the silent retries.
  rig.host.when([&] { return !rig.machine.plugged(rig.clock.nowUs()) && rig.bridge.countCalls(Fn::Connect) > 3; },
                [&] { programNumberWhilePulled = rig.host.textOf(kMachineProgramNumber); });
  ASSERT_TRUE(connectAndIdentify(rig.session));

  EXPECT_EQ(rig.host.panelReplacements(),
            (std::vector<std::string>{texts::kConnecting, texts::kUnplugged, texts::kConnecting}));
  EXPECT_EQ(programNumberWhilePulled, "JQ-2020A") << "fields read before the pull keep their text";
  EXPECT_GT(rig.bridge.countCalls(Fn::Connect), 10u) << "retried silently while pulled";
  // After the pull the sequence starts over from the first handshake step.
  const auto writes = rig.bridge.writes();
  // This needs at least five writes: the last five must be one complete sequence from the probe
  // onward.
  const std::vector<Bytes> afterPull(writes.end() - 5, writes.end());
  EXPECT_EQ(afterPull, (std::vector<Bytes>{{0x7F}, toBytes("QMRX"), toBytes("M"), toBytes("P"), toBytes("F")}));
  EXPECT_EQ(rig.host.textOf(kMachineHardwareVersion), "主板V2.0");
}

TEST(ConnectFaults, WriteFailureInEachHandshakeStepShowsItsOwnText) {
  const struct {
    const char* name;
    const char* silentOn;
    Bytes pullAfter;
    const char* text;
  } cases[] = {
      {"first step", "probe", {0x7F}, texts::kUnpluggedInProbe},
      {"second step", "code", toBytes("QMRX"), texts::kUnplugged},
  };
  for (const auto& c : cases) {
    // The first replies of the step stay silent, so its write is retried. The cable is pulled for
    // 1 s once that step's byte has been written, and the panel names the step in which the pull
    // was noticed.
    SimRig rig(machineWith({{"handshakeFault", "silent"}, {"handshakeFaultOn", c.silentOn}, {"handshakeFaultAttempts", "3"}}));
    rig.host.when([&] { return wrote(rig, c.pullAfter); },
                  [&] { rig.machine.unplugFor(rig.clock.nowUs(), 1'000'000); });
    ASSERT_TRUE(connectAndIdentify(rig.session)) << c.name;
    EXPECT_EQ(rig.host.panelReplacements(), (std::vector<std::string>{texts::kConnecting, c.text, texts::kConnecting}))
        << c.name;
  }
}

// A stop is a second click on "停止" from inside a wait: it clears the
// running flag and disconnects; the sequence must then return false
// without an error box.
TEST(ConnectFaults, StopInsideEveryKindOfWaitReturnsFalseWithoutABox) {
  // Each case keeps one wait unanswered, and the stop comes in that wait.
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> settings;
    Bytes stopAfter;  // stop in the first wait after this was written (empty: at 1 s)
  } cases[] = {
      {"opening the bridge", {{"plugInAtMs", "100000"}}, {}},
      {"first handshake step", {{"handshakeFault", "silent"}, {"handshakeFaultOn", "probe"}}, {0x7F}},
      {"second handshake step", {{"handshakeFault", "silent"}, {"handshakeFaultOn", "code"}}, toBytes("QMRX")},
      {"identity request M", {{"identityFault", "silent"}, {"identityFaultOn", "M"}}, toBytes("M")},
      {"identity request P", {{"identityFault", "silent"}, {"identityFaultOn", "P"}}, toBytes("P")},
      {"identity request F", {{"identityFault", "silent"}, {"identityFaultOn", "F"}}, toBytes("F")},
  };
  for (const auto& c : cases) {
    SimRig rig(machineWith(c.settings));
    pressedModelCheck(rig);
    size_t writesAtStop = 0;
    auto stop = [&] {
      writesAtStop = rig.bridge.writes().size();
      modelCheckCommand(rig.session);
    };
    if (c.stopAfter.empty()) {
      // Without a trigger write, the stop comes at 1 s of virtual time, while the bridge is still
      // being opened.
      rig.host.at(1'000'000, stop);
    } else {
      rig.host.when([&] { return wrote(rig, c.stopAfter); }, stop);
    }
    EXPECT_FALSE(connectAndIdentify(rig.session)) << c.name;
    EXPECT_TRUE(rig.host.boxes().empty()) << c.name;
    EXPECT_TRUE(rig.host.beeps().empty()) << c.name;
    EXPECT_EQ(rig.host.panelText(), kModelCheckStopped) << c.name;
    EXPECT_EQ(rig.state.running, 0) << c.name;
    EXPECT_FALSE(rig.bridge.isOpen()) << c.name;
    // Besides the stop's own 0x18 the sequence may issue a last write or two
    // before it tests the flag (in the first step: the probe, then the code
    // that the second step writes before its test); the closed bridge fails them.
    const auto writes = rig.bridge.callsOf(Fn::Write);
    // Past the snapshot there may be the stop's own write plus two more.
    ASSERT_LE(writes.size(), writesAtStop + 3) << c.name;
    // Starting at writesAtStop + 1 skips the first write after the snapshot, which need not fail.
    for (size_t i = writesAtStop + 1; i < writes.size(); ++i) {
      EXPECT_NE(writes[i].result, kBridgeOk) << c.name << ": write after the stop";
    }
    // 100 s of virtual time equals the first case's 100000 ms plug-in setting, so a sequence that
    // waited out the plug-in instead of ending at the stop would not pass.
    EXPECT_LT(rig.clock.nowUs(), 100'000'000u) << c.name << ": ended by the stop, not by the guard";
    // The host's time limit must not have been reached.
    EXPECT_FALSE(rig.host.limitHit()) << c.name;
  }
}

}  // namespace
}  // namespace veltrin
