#include <gtest/gtest.h>

#include <string>

#include "app/simulation_notice.h"

namespace veltrin {
namespace {

// The library's answer, set by each case.
int32_t g_answer = 0;
int g_questions = 0;
int32_t answer(BridgeDescriptor*) {
  ++g_questions;
  return g_answer;
}

const std::string kConnecting = "检测到USB设备，正在联机...\r\n用USB线连接机器，打开机器电源。\r\n";

TEST(SimulationNotice, EveryConnectionOfTheSimulatedMachineLeadsWithTheMarker) {
  g_answer = 1;
  SimulationNotice notice(&answer);
  BridgeDescriptor descriptor;
  for (int connection = 0; connection < 2; ++connection) {
    notice.connected(kBridgeOk, &descriptor);
    EXPECT_EQ(notice.panelText(kConnecting), kSimulatedPanelLine + kConnecting) << connection;
    // Later texts of the same connection are shown as they are.
    EXPECT_EQ(notice.panelText("升级完成！"), "升级完成！") << connection;
    EXPECT_EQ(notice.statusText(), kSimulatedStatusText);
  }
}

// What the library answers, and whether it has the export at all.
TEST(SimulationNotice, OnlyALibraryThatSaysSimulatedIsMarked) {
  const struct {
    IsSimulatedFn function;
    int32_t answer;
    bool marked;
  } cases[] = {
      {nullptr, 1, false},  // no export: a real library
      {&answer, 0, false},
      {&answer, 1, true},
      {&answer, -1, true},  // anything but 0
      {&answer, 2, true},
  };
  for (const auto& c : cases) {
    g_answer = c.answer;
    SimulationNotice notice(c.function);
    BridgeDescriptor descriptor;
    notice.connected(kBridgeOk, &descriptor);
    EXPECT_EQ(notice.panelText(kConnecting) != kConnecting, c.marked) << c.answer;
    EXPECT_EQ(notice.statusText().empty(), !c.marked) << c.answer;
  }
}

// A failed open is no connection: its fault text stays unmarked, and the
// status part keeps what the library said before.
TEST(SimulationNotice, FailedOpenMarksNoPanelText) {
  g_answer = 1;
  g_questions = 0;
  SimulationNotice notice(&answer);
  BridgeDescriptor descriptor;
  notice.refresh(&descriptor);
  EXPECT_EQ(notice.statusText(), kSimulatedStatusText);
  notice.connected(kBridgeNoDevice, &descriptor);
  EXPECT_EQ(g_questions, 1) << "a failed open is not asked about";
  const std::string noDevice = "未检测到USB设备，请插上USB线或拔出USB线重新插入，然后打开机器电源。";
  EXPECT_EQ(notice.panelText(noDevice), noDevice);
  EXPECT_EQ(notice.statusText(), kSimulatedStatusText);
}

// The library's settings may change between connections (an edited
// BridgeMini.ini): the status part follows the last answer.
TEST(SimulationNotice, StatusFollowsTheLastConnection) {
  SimulationNotice notice(&answer);
  BridgeDescriptor descriptor;
  g_answer = 1;
  notice.connected(kBridgeOk, &descriptor);
  g_answer = 0;
  notice.connected(kBridgeOk, &descriptor);
  EXPECT_EQ(notice.statusText(), "");
  EXPECT_EQ(notice.panelText(kConnecting), kConnecting);
}

}  // namespace
}  // namespace veltrin
