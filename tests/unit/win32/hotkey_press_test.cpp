// What a press of a registered combination does: the handler runs once per
// press on a thread of its own, never on the caller's or the service thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>

#include "press_recorder.h"
#include "upgrade/win32/hotkey_service.h"

namespace veltrin {
namespace {

using testing::g_presses;
using testing::simulatePress;

// Longer than the service's look at a pressed key, so that it sees the
// (simulated) key up between two presses.
constexpr DWORD kBetweenPressesMs = 60;

class HotkeyPressTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    f8_ = registerHotkey(testing::firstHandler, VK_F8, 0, 0);
    ctrlF8_ = registerHotkey(testing::secondHandler, VK_F8, MOD_CONTROL, 0);
  }
  void SetUp() override {
    ASSERT_EQ(f8_, 100);
    ASSERT_EQ(ctrlF8_, 104);
    seen_ = g_presses.waitFor(0).size();
    Sleep(kBetweenPressesMs);  // the last test's press is over
  }
  void TearDown() override { g_presses.release(); }
  // The presses recorded since this test began.
  std::vector<testing::Press> pressesSinceStart(std::size_t count) {
    auto all = g_presses.waitFor(seen_ + count);
    return {all.begin() + static_cast<std::ptrdiff_t>(seen_), all.end()};
  }
  static int32_t f8_;
  static int32_t ctrlF8_;
  std::size_t seen_ = 0;
};
int32_t HotkeyPressTest::f8_ = 0;
int32_t HotkeyPressTest::ctrlF8_ = 0;

TEST_F(HotkeyPressTest, OnePressRunsItsHandlerOnceOnAThreadOfItsOwn) {
  struct Case {
    int32_t identifier;
    uint32_t modifiers;
    int handler;
  };
  for (const Case& press : {Case{100, 0, 1}, Case{104, MOD_CONTROL, 2}}) {
    const std::size_t before = g_presses.waitFor(0).size();
    ASSERT_TRUE(simulatePress(hotkeyServiceThreadId(), press.identifier, press.modifiers, VK_F8));
    const auto presses = g_presses.waitFor(before + 1);
    ASSERT_EQ(presses.size(), before + 1) << "no handler ran for " << press.identifier;
    const testing::Press& ran = presses.back();
    EXPECT_EQ(ran.identifier, press.identifier);
    EXPECT_EQ(ran.handler, press.handler);
    EXPECT_NE(ran.threadId, GetCurrentThreadId());
    EXPECT_NE(ran.threadId, hotkeyServiceThreadId());
  }
}

TEST_F(HotkeyPressTest, APressOfAnUnknownIdentifierIsDropped) {
  // Handled in order on the service thread: had 999 run anything, it would
  // show up before the press of F8.
  ASSERT_TRUE(simulatePress(hotkeyServiceThreadId(), 999, 0, VK_F9));
  ASSERT_TRUE(simulatePress(hotkeyServiceThreadId(), f8_, 0, VK_F8));
  const auto presses = pressesSinceStart(1);
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0].identifier, f8_);
  Sleep(50);
  EXPECT_EQ(g_presses.waitFor(0).size(), seen_ + 1);
}

TEST_F(HotkeyPressTest, PressesWhileAHandlerRunsEachGetAThread) {
  // The first handler is held; the service must still take the next presses
  // (quick presses, the key seen up between them, so none of them is taken
  // for the repeat of a held key).
  g_presses.hold();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(simulatePress(hotkeyServiceThreadId(), f8_, 0, VK_F8));
    Sleep(kBetweenPressesMs);
  }
  const auto presses = pressesSinceStart(3);
  ASSERT_EQ(presses.size(), 3u);
  EXPECT_EQ(g_presses.running(), 3) << "the handlers did not run side by side";
  std::set<DWORD> threads;
  for (const auto& press : presses) threads.insert(press.threadId);
  EXPECT_EQ(threads.size(), 3u);
  EXPECT_EQ(threads.count(hotkeyServiceThreadId()), 0u);
  g_presses.release();
}

}  // namespace
}  // namespace veltrin
