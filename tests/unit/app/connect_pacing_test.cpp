// The program's side of the library's spacing of failed opens, on the test
// host's virtual clock.
#include "app/connect_pacing.h"

#include <gtest/gtest.h>

#include <vector>

#include "testsupport/test_host.h"

namespace veltrin {
namespace {

using testsupport::TestHost;
using testsupport::VirtualClock;

// The library: answers from a script and records when it was called.
VirtualClock* g_clock = nullptr;
std::vector<uint32_t> g_answers;
std::vector<uint64_t> g_callsUs;
uint32_t scriptedConnect(BridgeDescriptor*, int32_t) {
  g_callsUs.push_back(g_clock->nowUs());
  g_clock->advanceBy(2000);  // the port search takes its time
  const uint32_t answer = g_answers.front();
  g_answers.erase(g_answers.begin());
  return answer;
}

struct PacingFixture : ::testing::Test {
  VirtualClock clock;
  ProgramState state;
  TestHost host{clock, state};
  BridgeApi bridge;
  Session session{state, bridge, host};
  ConnectPacing pacing;
  BridgeDescriptor descriptor;

  PacingFixture() {
    g_clock = &clock;
    g_callsUs.clear();
    state.running = 1;
  }
  uint32_t connect() { return pacing.connect(session, &scriptedConnect, &descriptor, kDeviceNumber); }
  // No wait longer than one slice: messages are served at least that often.
  void expectShortWaits() {
    for (int32_t waitUs : host.pumpWaits()) EXPECT_LE(waitUs, static_cast<int32_t>(kPacingSliceMs * 1000));
  }
};

TEST_F(PacingFixture, AttemptAfterAFailureStartsOneSpacingLaterWhileMessagesAreServed) {
  g_answers = {kBridgeNoDevice, kBridgeNoDevice, kBridgeOk, kBridgeNoDevice};
  EXPECT_EQ(connect(), kBridgeNoDevice);
  EXPECT_EQ(connect(), kBridgeNoDevice);
  EXPECT_EQ(connect(), kBridgeOk);
  // After a success the next attempt is not held back.
  EXPECT_EQ(connect(), kBridgeNoDevice);
  ASSERT_EQ(g_callsUs.size(), 4u);
  EXPECT_GE(g_callsUs[1] - g_callsUs[0], kFailedOpenSpacingMs * 1000);
  EXPECT_GE(g_callsUs[2] - g_callsUs[1], kFailedOpenSpacingMs * 1000);
  EXPECT_LT(g_callsUs[2] - g_callsUs[1], (kFailedOpenSpacingMs + kPacingSliceMs) * 1000);
  EXPECT_EQ(g_callsUs[3] - g_callsUs[2], 2000u);
  expectShortWaits();
}

// A stop click served in the spacing ends it within one slice, and the
// library is not asked again.
TEST_F(PacingFixture, StopDuringTheSpacingEndsItWithoutAnAttempt) {
  g_answers = {kBridgeDeviceInUse};
  EXPECT_EQ(connect(), kBridgeDeviceInUse);
  const uint64_t stopAtUs = clock.nowUs() + 15000;
  host.at(stopAtUs, [this] { state.running = 0; });
  EXPECT_EQ(connect(), kBridgeDeviceInUse);
  EXPECT_EQ(g_callsUs.size(), 1u);
  EXPECT_LE(clock.nowUs(), stopAtUs + kPacingSliceMs * 1000);
  expectShortWaits();
}

}  // namespace
}  // namespace veltrin
