// Opening the bridge: which back end the settings choose and how opening
// faults map to result codes.
#include <gtest/gtest.h>

#include "core/bridge_codes.h"
#include "tests/unit/bridge/bridge_dll_fixture.h"

namespace veltrin::bridge::test {
namespace {

TEST(BridgeDllExports, AllSixFunctionsAreExportedUnderTheirPlainNames) {
  BridgeDll dll("");
  ASSERT_TRUE(dll.loaded());
  const BridgeApi& api = dll.api();
  EXPECT_NE(api.connectBridge, nullptr);
  EXPECT_NE(api.setMode, nullptr);
  EXPECT_NE(api.writeData, nullptr);
  EXPECT_NE(api.readData, nullptr);
  EXPECT_NE(api.clearDevBuffer, nullptr);
  EXPECT_NE(api.disconnectBridge, nullptr);
}

// The program marks the simulated machine from this answer: before any
// connection it follows the settings (file and environment), while one is
// open it follows that connection, whatever the file says meanwhile.
TEST(BridgeDllExports, SaysWhetherItRunsTheSimulatedMachine) {
  const struct {
    const char* ini;
    const char* portOverride;
    int32_t expected;
  } cases[] = {
      {"", nullptr, 0},
      {"[Bridge]\r\nPort=sim\r\n", nullptr, 1},
      {"[Bridge]\r\nPort=SIM ; the model\r\n", nullptr, 1},
      {"[Bridge]\r\nPort=sim\r\n", "COM198", 0},
      {"[Bridge]\r\nPort=COM3\r\n", "sim", 1},
      {"[Bridge]\r\nPort=COM199\r\n", nullptr, 0},
      {"[Bridge]\r\nPort=usb9\r\n", nullptr, 0},
  };
  for (const auto& c : cases) {
    BridgeDll dll(c.ini, c.portOverride);
    ASSERT_TRUE(dll.loaded());
    ASSERT_NE(dll.isSimulated(), nullptr);
    BridgeDescriptor descriptor = startupDescriptor();
    EXPECT_EQ(dll.isSimulated()(&descriptor), c.expected) << c.ini << " / " << (c.portOverride ? c.portOverride : "-");
  }
}

TEST(BridgeDllExports, AnOpenSimulatedConnectionStaysSimulatedUntilClosed) {
  BridgeDll dll("[Bridge]\r\nPort=sim\r\n");
  ASSERT_TRUE(dll.loaded());
  BridgeDescriptor descriptor = startupDescriptor();
  ASSERT_EQ(dll.api().connectBridge(&descriptor, kDeviceNumber), kBridgeOk);
  writeFile(dll.folder() + "BridgeMini.ini", "[Bridge]\r\nPort=COM199 ; edited while open\r\n");
  EXPECT_EQ(dll.isSimulated()(&descriptor), 1);
  dll.api().disconnectBridge(&descriptor);
  EXPECT_EQ(dll.isSimulated()(&descriptor), 0);
}

// BridgeMini.ini comes from outside: over 1 MiB it is not read, and the
// library does what it does without a file (Port=auto).
TEST(BridgeDllSettings, FileOverTheBoundIsIgnored) {
  const std::string simulated = "[Bridge]\r\nPort=sim\r\n";
  const struct {
    size_t padding;
    int32_t simulated;
    uint32_t connect;
  } cases[] = {
      {(size_t{1} << 20) - simulated.size(), 1, kBridgeOk},
      {(size_t{1} << 20) - simulated.size() + 1, 0, kBridgeNoDevice},
      {size_t{32} << 20, 0, kBridgeNoDevice},
  };
  for (const auto& c : cases) {
    BridgeDll dll(simulated + std::string(c.padding, '\n'));
    ASSERT_TRUE(dll.loaded());
    BridgeDescriptor descriptor = startupDescriptor();
    EXPECT_EQ(dll.isSimulated()(&descriptor), c.simulated) << c.padding;
    EXPECT_EQ(dll.api().connectBridge(&descriptor, kDeviceNumber), c.connect) << c.padding;
  }
}

struct OpenCase {
  const char* name;
  const char* ini;           // BridgeMini.ini beside the DLL ("" = none)
  const char* portOverride;  // VELTRIN_BRIDGE_PORT, or null
  uint32_t expected;
};

class BridgeOpen : public ::testing::TestWithParam<OpenCase> {};

// This machine has no USB-serial adapter with the bridge's identifiers, and
// no COM port numbered 199.
TEST_P(BridgeOpen, ConnectGivesTheCodeOfTheFault) {
  const OpenCase& c = GetParam();
  BridgeDll dll(c.ini, c.portOverride);
  ASSERT_TRUE(dll.loaded());
  BridgeDescriptor descriptor = startupDescriptor();
  EXPECT_EQ(dll.api().connectBridge(&descriptor, kDeviceNumber), c.expected) << c.name;
  // Nothing is open after a failed connect.
  uint8_t byte = 0x7F;
  int32_t written = 0;
  EXPECT_EQ(dll.api().writeData(&descriptor, &byte, 1, &written), kBridgeNotConnected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BridgeOpen,
    ::testing::Values(
        OpenCase{"no settings file: auto finds no adapter", "", nullptr, kBridgeNoDevice},
        OpenCase{"Port=auto finds no adapter", "[Bridge]\r\nPort=auto\r\n", nullptr, kBridgeNoDevice},
        OpenCase{"a port that does not exist", "[Bridge]\r\nPort=COM199\r\n", nullptr, kBridgeNoDevice},
        OpenCase{"device path form", "[Bridge]\r\nPort=\\\\.\\COM199\r\n", nullptr, kBridgeNoDevice},
        OpenCase{"environment overrides the file", "[Bridge]\r\nPort=sim\r\n", "COM198", kBridgeNoDevice},
        OpenCase{"an unknown back end", "[Bridge]\r\nPort=usb9\r\n", nullptr, kBridgeBadSettings}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace veltrin::bridge::test
