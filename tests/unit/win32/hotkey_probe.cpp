// Helper of hotkey_key_press.sh: registers F8 with the hotkey service, shows a
// window for the X key events to land on, says "ready" and waits up to 20 s
// for a real press. Exit code 0 when the handler ran for F8 on a thread of
// its own, 1 when no press came, 2 when F8 could not be registered.
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "link/win32/pump_wait.h"
#include "upgrade/win32/hotkey_service.h"

namespace {

constexpr DWORD kWaitForPressMs = 20000;
std::atomic<int32_t> g_pressedIdentifier{0};
std::atomic<DWORD> g_handlerThread{0};

void onPress(int32_t identifier) {
  g_handlerThread = GetCurrentThreadId();
  g_pressedIdentifier = identifier;
}

}  // namespace

int main() {
  const int32_t identifier = veltrin::registerHotkey(onPress, VK_F8, 0, 0);
  if (identifier == 0) {
    std::printf("F8 could not be registered\n");
    return 2;
  }
  HWND window = CreateWindowW(L"STATIC", L"HotkeyProbe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                              100, 300, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  std::printf("ready\n");
  std::fflush(stdout);
  const DWORD start = GetTickCount();
  while (g_pressedIdentifier == 0 && GetTickCount() - start < kWaitForPressMs) {
    veltrin::win32PumpWait(20000);
  }
  DestroyWindow(window);
  if (g_pressedIdentifier != identifier) {
    std::printf("no press of F8 arrived\n");
    return 1;
  }
  if (g_handlerThread == veltrin::hotkeyServiceThreadId() ||
      g_handlerThread == GetCurrentThreadId()) {
    std::printf("the handler ran on the wrong thread\n");
    return 1;
  }
  std::printf("F8 pressed: handler ran with %d\n", static_cast<int>(identifier));
  return 0;
}
