// The library without a device: failed opens are spaced out, keep their code,
// and a device that appears (here: the settings switching to the simulated
// machine) is found at the next attempt.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/bridge_codes.h"
#include "tests/unit/bridge/bridge_dll_fixture.h"

namespace veltrin::bridge::test {
namespace {

const std::string kMissingPortIni = "[Bridge]\r\nPort=COM199\r\n";

void rewriteIni(const BridgeDll& dll, const std::string& text) {
  std::ofstream file(dll.folder() + "BridgeMini.ini", std::ios::binary | std::ios::trunc);
  file << text;
}

TEST(BridgeOpenPacing, ConnectLoopWithoutDeviceMakesAboutTwentyAttemptsASecond) {
  BridgeDll dll(kMissingPortIni);
  ASSERT_TRUE(dll.loaded());
  BridgeDescriptor descriptor = startupDescriptor();
  // The program's loop: connect, clear, connect again, as fast as it can.
  int attempts = 0;
  int otherCodes = 0;
  const DWORD start = GetTickCount();
  while (millisSince(start) < 2000) {
    if (dll.api().connectBridge(&descriptor, kDeviceNumber) != kBridgeNoDevice) ++otherCodes;
    dll.api().clearDevBuffer(&descriptor);
    ++attempts;
  }
  EXPECT_EQ(otherCodes, 0) << "every failed open keeps the code of its fault";
  // Spaced 50 ms apart: about 40 in two seconds (unpaced: many thousands).
  EXPECT_LE(attempts, 60);
  EXPECT_GE(attempts, 10) << "the library still keeps looking";
}

TEST(BridgeOpenPacing, DeviceThatAppearsIsFoundAtTheNextAttempt) {
  BridgeDll dll(kMissingPortIni);
  ASSERT_TRUE(dll.loaded());
  BridgeDescriptor descriptor = startupDescriptor();
  for (int n = 0; n < 3; ++n) ASSERT_EQ(dll.api().connectBridge(&descriptor, kDeviceNumber), kBridgeNoDevice);

  // A changed settings file is read again at the next attempt.
  rewriteIni(dll, "[Bridge]\r\nPort=sim\r\n");
  EXPECT_EQ(dll.api().connectBridge(&descriptor, kDeviceNumber), kBridgeOk);
  uint8_t byte = 0x7F;
  int32_t written = 0;
  EXPECT_EQ(dll.api().writeData(&descriptor, &byte, 1, &written), kBridgeOk) << "the connection is open";
  dll.api().disconnectBridge(&descriptor);

  // A success is not paced: reconnecting at once works.
  EXPECT_EQ(dll.api().connectBridge(&descriptor, kDeviceNumber), kBridgeOk);
  dll.api().disconnectBridge(&descriptor);

  rewriteIni(dll, kMissingPortIni);
  EXPECT_EQ(dll.api().connectBridge(&descriptor, kDeviceNumber), kBridgeNoDevice) << "and again when it changes back";
}

}  // namespace
}  // namespace veltrin::bridge::test
