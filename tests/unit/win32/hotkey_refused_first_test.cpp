// The very first registration refused because another program holds F8: no
// entry is left, and F8 can still be registered once it is free again.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "press_recorder.h"
#include "upgrade/win32/hotkey_service.h"

namespace veltrin {
namespace {

TEST(HotkeyRefusedFirst, LeavesTheListEmptyAndTriesAgainLater) {
  ASSERT_TRUE(RegisterHotKey(nullptr, 7, 0, VK_F8));
  EXPECT_EQ(registerHotkey(testing::firstHandler, VK_F8, 0, 0), 0);
  EXPECT_EQ(hotkeyEntryCount(), 0u);

  ASSERT_TRUE(UnregisterHotKey(nullptr, 7));
  EXPECT_EQ(registerHotkey(testing::firstHandler, VK_F8, 0, 0), 100);
  EXPECT_EQ(hotkeyEntryCount(), 1u);
  // Now the service holds it, so nobody else gets it.
  EXPECT_FALSE(RegisterHotKey(nullptr, 7, 0, VK_F8));
}

TEST(HotkeyRefusedFirst, ConcurrentCallersGetOneEntryPerCombination) {
  // Four threads at once: two ask for Ctrl+F5, two for Ctrl+F6.
  int32_t results[4] = {};
  std::thread callers[4];
  for (int i = 0; i < 4; ++i) {
    callers[i] = std::thread([&results, i] {
      results[i] = registerHotkey(testing::firstHandler, i % 2 ? VK_F6 : VK_F5, MOD_CONTROL, 0);
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(results[0], results[2]);
  EXPECT_EQ(results[1], results[3]);
  EXPECT_NE(results[0], results[1]);
  for (int32_t result : results) EXPECT_TRUE(result == 104 || result == 108) << result;
  EXPECT_EQ(hotkeyEntryCount(), 3u);
}

}  // namespace
}  // namespace veltrin
