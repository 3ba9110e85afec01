#include "upgrade/win32/hotkey_service.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "upgrade/hotkey_press_filter.h"

namespace veltrin {
namespace {

// The thread message that wakes the service thread to make pending registrations.
constexpr UINT kRegisterPendingMessage = 0xE0B1;
constexpr int32_t kFirstIdentifier = 100;
constexpr int32_t kIdentifierStep = 4;
// How often the registering side polls the busy flag and the entry's state.
constexpr DWORD kPollMilliseconds = 5;
// How often the service thread looks at a pressed key until it is released.
constexpr DWORD kReleasePollMilliseconds = 15;
// Asks the system not to repeat the hotkey while its key is held; the press
// filter does the same where the flag is not honoured.
constexpr UINT kNoRepeat = 0x4000;  // MOD_NOREPEAT

struct HotkeyEntry {
  int32_t identifier;
  HotkeyHandler handler;
  uint32_t virtualKey;
  uint32_t modifiers;
  bool registered;
  BOOL result;
  HotkeyPressFilter presses;
};

// The list is read by the service thread while a caller appends to it; a
// growing vector moves its elements, so each access holds the mutex briefly.
std::mutex g_listMutex;
std::vector<HotkeyEntry> g_entries;
std::atomic<DWORD> g_serviceThreadId{0};
// One registration at a time; test-and-set is a single atomic step.
std::atomic_flag g_busy = ATOMIC_FLAG_INIT;

struct HandlerCall {
  HotkeyHandler handler;
  int32_t identifier;
};

DWORD WINAPI runHandler(LPVOID parameter) {
  const HandlerCall call = *static_cast<HandlerCall*>(parameter);
  delete static_cast<HandlerCall*>(parameter);
  call.handler(call.identifier);
  return 0;
}

// A handler never runs on the service thread, or a long one would hold up
// the presses that follow.
void startHandlerThread(HotkeyHandler handler, int32_t identifier) {
  auto* call = new HandlerCall{handler, identifier};
  HANDLE thread = CreateThread(nullptr, 0, runHandler, call, 0, nullptr);
  if (!thread) {
    delete call;
    return;
  }
  CloseHandle(thread);
}

// Registered without repeats where the system offers that; a system that
// does not know the flag gets the plain combination.
BOOL registerWithSystem(const HotkeyEntry& entry) {
  if (RegisterHotKey(nullptr, entry.identifier, entry.modifiers | kNoRepeat, entry.virtualKey)) return TRUE;
  return RegisterHotKey(nullptr, entry.identifier, entry.modifiers, entry.virtualKey);
}

bool keyDown(uint32_t virtualKey) { return (GetAsyncKeyState(static_cast<int>(virtualKey)) & 0x8000) != 0; }

// Looks at every key whose press waits for its release; true while one
// still does (the thread then keeps polling).
bool pollReleases() {
  std::lock_guard lock(g_listMutex);
  bool waiting = false;
  for (HotkeyEntry& entry : g_entries) {
    if (!entry.presses.awaitingRelease()) continue;
    if (!keyDown(entry.virtualKey)) {
      entry.presses.keyReleased(GetTickCount());
    } else {
      waiting = true;
    }
  }
  return waiting;
}

// Walks the list for one message: runs the pressed entry's handler, and on
// the way registers every entry not yet tried (on this thread, because the
// system posts WM_HOTKEY to the thread that registered the combination).
void handleServiceMessage(const MSG& msg) {
  std::lock_guard lock(g_listMutex);
  for (HotkeyEntry& entry : g_entries) {
    if (msg.message == WM_HOTKEY && static_cast<WPARAM>(entry.identifier) == msg.wParam) {
      // Held down, the key repeats: only a new press runs the handler.
      if (entry.presses.acceptMessage(msg.time)) startHandlerThread(entry.handler, entry.identifier);
      return;
    }
    if (!entry.registered) {
      entry.result = registerWithSystem(entry);
      entry.registered = true;
    }
  }
}

DWORD WINAPI serviceThread(LPVOID) {
  bool awaitingRelease = false;
  for (;;) {
    // Sleeps until a message comes; while a pressed key waits for its
    // release, wakes up now and then to look at it.
    MsgWaitForMultipleObjectsEx(0, nullptr, awaitingRelease ? kReleasePollMilliseconds : INFINITE, QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
    // Every message queued so far first, then the keys that are still held:
    // a repeat queued before the release was seen is still a repeat.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_HOTKEY || msg.message == kRegisterPendingMessage) {
        handleServiceMessage(msg);
      }
    }
    awaitingRelease = pollReleases();
  }
}

// Index of the entry with this key pair, or -1.
int findEntry(uint32_t virtualKey, uint32_t modifiers) {
  for (std::size_t i = 0; i < g_entries.size(); ++i) {
    if (g_entries[i].virtualKey == virtualKey && g_entries[i].modifiers == modifiers) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool startServiceThread() {
  DWORD threadId = 0;
  HANDLE thread = CreateThread(nullptr, 0, serviceThread, nullptr, 0, &threadId);
  if (!thread) return false;
  CloseHandle(thread);
  g_serviceThreadId = threadId;
  return true;
}

// Wakes the service thread until it has tried the entry (a message posted
// before the thread has its queue is lost, so keep posting). Returns the
// system's answer.
BOOL awaitRegistration(int32_t identifier) {
  for (;;) {
    PostThreadMessageA(g_serviceThreadId, kRegisterPendingMessage, 0, 0);
    Sleep(kPollMilliseconds);
    std::lock_guard lock(g_listMutex);
    for (const HotkeyEntry& entry : g_entries) {
      if (entry.identifier == identifier && entry.registered) return entry.result;
    }
  }
}

void removeEntry(int32_t identifier) {
  std::lock_guard lock(g_listMutex);
  for (auto it = g_entries.begin(); it != g_entries.end(); ++it) {
    if (it->identifier == identifier) {
      g_entries.erase(it);
      return;
    }
  }
}

}  // namespace

int32_t registerHotkey(HotkeyHandler handler, uint32_t virtualKey, uint32_t modifiers,
                       int32_t /*unused*/) {
  if (virtualKey == 0 || handler == nullptr) return 0;
  while (g_busy.test_and_set(std::memory_order_acquire)) Sleep(kPollMilliseconds);

  int32_t identifier = kFirstIdentifier;
  {
    // Looked up while holding the busy flag, so an entry still being tried
    // (and perhaps about to be removed) is never handed out.
    std::lock_guard lock(g_listMutex);
    const int existing = findEntry(virtualKey, modifiers);
    if (existing >= 0) {
      identifier = g_entries[existing].identifier;
      g_busy.clear(std::memory_order_release);
      return identifier;
    }
    if (!g_entries.empty()) identifier = g_entries.back().identifier + kIdentifierStep;
    g_entries.push_back({identifier, handler, virtualKey, modifiers, false, FALSE, {}});
  }

  if (g_serviceThreadId == 0 && !startServiceThread()) {
    removeEntry(identifier);
    g_busy.clear(std::memory_order_release);
    return 0;
  }
  const BOOL result = awaitRegistration(identifier);
  // A refused entry goes before the next registration may number its own.
  if (!result) removeEntry(identifier);
  g_busy.clear(std::memory_order_release);
  return result ? identifier : 0;
}

uint32_t hotkeyServiceThreadId() { return g_serviceThreadId; }

std::size_t hotkeyEntryCount() {
  std::lock_guard lock(g_listMutex);
  return g_entries.size();
}

}  // namespace veltrin
