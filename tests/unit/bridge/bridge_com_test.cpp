// BridgeMini.dll's COM back end against machine-sim on a pseudo-terminal that
// Wine maps to a COM port (with_machine_sim.sh sets this up and names the
// port in VELTRIN_BRIDGE_PORT).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/bridge_codes.h"
#include "tests/unit/bridge/bridge_dll_fixture.h"

namespace veltrin::bridge::test {
namespace {

// with_machine_sim.sh starts machine-sim with this program number (as \x escapes).
const std::string kSimProgramNumber = "点钞机";
const uint8_t kMode38400[4] = {0x01, 0x03, 0x00, 0x01};


class ComBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    char port[64] = {};
    if (GetEnvironmentVariableA("VELTRIN_BRIDGE_PORT", port, sizeof(port)) == 0) {
      GTEST_SKIP() << "VELTRIN_BRIDGE_PORT is not set: run through with_machine_sim.sh";
    }
    port_ = port;
    dll_ = std::make_unique<BridgeDll>("", port_.c_str());
    ASSERT_TRUE(dll_->loaded());
    descriptor_ = startupDescriptor();
  }
  const BridgeApi& api() { return dll_->api(); }

  uint32_t write(const std::string& bytes) { return writeText(api(), descriptor_, bytes); }
  std::string read(int32_t count, int32_t timeoutMs) {
    return readText(api(), descriptor_, count, timeoutMs);
  }
  // Opens, sets 38400 and does the two handshake steps.
  void openAndHandshake() {
    ASSERT_EQ(api().connectBridge(&descriptor_, kDeviceNumber), kBridgeOk);
    ASSERT_EQ(api().setMode(&descriptor_, kMode38400, 4), kBridgeOk);
    EXPECT_EQ(api().clearDevBuffer(&descriptor_), kBridgeOk);
    ASSERT_EQ(write("\x7F"), kBridgeOk);
    ASSERT_EQ(read(4, 80), "QMRX");
    ASSERT_EQ(write("QMRX"), kBridgeOk);
    ASSERT_EQ(read(4, 80), "QMRX");
  }
  std::string identity(char letter) {
    EXPECT_EQ(write(std::string(1, letter)), kBridgeOk);
    const std::string header = read(3, 60);
    if (header.size() < 3) return "<no reply>";
    const std::string body = read(static_cast<uint8_t>(header[2]) + 2, 400);
    return body.substr(0, body.size() >= 2 ? body.size() - 2 : 0);
  }

  std::string port_;
  std::unique_ptr<BridgeDll> dll_;
  BridgeDescriptor descriptor_;
};

TEST_F(ComBridge, HandshakeAndIdentityThroughThePort) {
  openAndHandshake();
  EXPECT_EQ(identity('M'), kSimProgramNumber);
  EXPECT_EQ(identity('P'), "H1.0");
  EXPECT_EQ(identity('F'), "1.0");
  EXPECT_EQ(write("\x18"), kBridgeOk);
}

TEST_F(ComBridge, ReadEndsWhenTheCountIsInOrTheTimeOutPassed) {
  openAndHandshake();
  ASSERT_EQ(write("\x7F"), kBridgeOk);
  DWORD start = GetTickCount();
  EXPECT_EQ(read(4, 3000), "QMRX");
  EXPECT_LT(millisSince(start), 1500u);
  start = GetTickCount();
  EXPECT_EQ(read(4, 150), "");
  EXPECT_GE(millisSince(start), 100u);
  EXPECT_LT(millisSince(start), 1500u);
}

TEST_F(ComBridge, ReopensWithAndWithoutDisconnect) {
  openAndHandshake();
  // Connect again while open: the port is closed and opened again.
  openAndHandshake();
  EXPECT_EQ(api().disconnectBridge(&descriptor_), kBridgeOk);
  uint8_t byte = 0x7F;
  int32_t count = -1;
  EXPECT_EQ(api().writeData(&descriptor_, &byte, 1, &count), kBridgeNotConnected);
  count = -1;
  EXPECT_NE(api().readData(&descriptor_, &byte, 1, &count), kBridgeOk);
  EXPECT_EQ(count, 0);
  // machine-sim keeps serving across the close.
  openAndHandshake();
}

TEST_F(ComBridge, BadBaudIndexKeepsThePortWorking) {
  openAndHandshake();
  const uint8_t badMode[4] = {0x01, 0xFF, 0x00, 0x01};
  EXPECT_EQ(api().setMode(&descriptor_, badMode, 4), kBridgeBadBaudIndex);
  ASSERT_EQ(write("\x7F"), kBridgeOk);
  EXPECT_EQ(read(4, 200), "QMRX");
}

TEST_F(ComBridge, DisconnectDuringAReadReturnsAtOnceAndTheReadWithinItsTimeOut) {
  openAndHandshake();
  const DisconnectDuringRead outcome = disconnectWhileReading(api(), descriptor_, 2000);
  EXPECT_EQ(outcome.disconnectResult, kBridgeOk);
  EXPECT_LT(outcome.disconnectMs, 500u);
  EXPECT_EQ(outcome.received, 0);
  EXPECT_LT(outcome.readMs, 3000u);
  // Once the read has let go of the port, it opens again.
  openAndHandshake();
}

TEST_F(ComBridge, CallsFromSeveralThreadsAtOnceNeitherCrashNorBlock) {
  openAndHandshake();
  const ThreadStormResult storm = callFromThreadsAtOnce(api(), 3, 30);
  EXPECT_EQ(storm.badCounts, 0);
  EXPECT_LT(storm.elapsedMs, 15000u);  // no call blocks: 30 rounds of 20 ms time-outs per thread, plus opens
  // The port is usable afterwards, once the machine has sent the replies
  // still queued from the threads' probes (the handshake clears them).
  Sleep(200);
  openAndHandshake();
}

TEST_F(ComBridge, AutoDoesNotTakeAPortThatIsNotTheAdapter) {
  BridgeDll automatic("", "auto");
  ASSERT_TRUE(automatic.loaded());
  BridgeDescriptor descriptor = startupDescriptor();
  EXPECT_EQ(automatic.api().connectBridge(&descriptor, kDeviceNumber), kBridgeNoDevice);
}

}  // namespace
}  // namespace veltrin::bridge::test
