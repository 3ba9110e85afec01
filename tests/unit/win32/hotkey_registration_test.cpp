// registerHotkey from an empty service: refusals, numbering, duplicates, a
// combination that someone else holds, and which handler a press runs. The
// service lives for the whole process, so this file is one scenario.
#include <windows.h>

#include <gtest/gtest.h>

#include "press_recorder.h"
#include "upgrade/win32/hotkey_service.h"

namespace veltrin {
namespace {

using testing::firstHandler;
using testing::g_presses;
using testing::secondHandler;

TEST(HotkeyRegistration, FromAnEmptyServiceThroughARefusal) {
  struct Refused {
    HotkeyHandler handler;
    uint32_t virtualKey;
  };
  for (const Refused& call : {Refused{firstHandler, 0}, Refused{nullptr, VK_F8}}) {
    EXPECT_EQ(registerHotkey(call.handler, call.virtualKey, 0, 0), 0);
    EXPECT_EQ(hotkeyServiceThreadId(), 0u) << "a refused call started the service";
    EXPECT_EQ(hotkeyEntryCount(), 0u);
  }

  EXPECT_EQ(registerHotkey(firstHandler, VK_F8, 0, 0), 100);
  EXPECT_NE(hotkeyServiceThreadId(), 0u);
  EXPECT_NE(hotkeyServiceThreadId(), GetCurrentThreadId());
  EXPECT_EQ(registerHotkey(secondHandler, VK_F8, 0, 0), 100) << "the same combination again";
  EXPECT_EQ(hotkeyEntryCount(), 1u);
  EXPECT_EQ(registerHotkey(firstHandler, VK_F8, MOD_CONTROL, 0), 104);
  EXPECT_EQ(hotkeyEntryCount(), 2u);

  // Shift+F9 is held by this thread, so the system refuses it to the service.
  ASSERT_TRUE(RegisterHotKey(nullptr, 1, MOD_SHIFT, VK_F9));
  EXPECT_EQ(registerHotkey(firstHandler, VK_F9, MOD_SHIFT, 0), 0);
  EXPECT_EQ(hotkeyEntryCount(), 2u) << "the refused entry stayed in the list";
  // The refused entry is gone, so the next one takes the number after 104.
  EXPECT_EQ(registerHotkey(firstHandler, VK_F8, MOD_ALT, 0), 108);
  UnregisterHotKey(nullptr, 1);

  // A press of F8 runs the handler it was first registered with.
  ASSERT_TRUE(testing::simulatePress(hotkeyServiceThreadId(), 100, 0, VK_F8));
  const auto presses = g_presses.waitFor(1);
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0].handler, 1);
  EXPECT_EQ(presses[0].identifier, 100);
}

}  // namespace
}  // namespace veltrin
