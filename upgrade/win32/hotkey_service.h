#pragma once
// The global hotkey service: key combinations that work anywhere on the
// desktop. One service thread owns the registrations and receives the presses;
// every press runs its handler on a new thread of its own.
#include <cstddef>
#include <cstdint>

namespace veltrin {

// Called once per press, on a thread made for that press, with the hotkey's
// identifier.
using HotkeyHandler = void (*)(int32_t identifier);

// Registers `virtualKey` with `modifiers` (MOD_ALT, MOD_CONTROL, MOD_SHIFT,
// MOD_WIN) and returns its identifier (100, 104, 108, ...), or 0 when the key
// is 0, the handler is missing or the system refuses the combination. A
// combination already in the list returns its identifier and keeps its first
// handler. Returns only after the service thread has tried the registration.
// `unused` is accepted and ignored; callers pass 0.
int32_t registerHotkey(HotkeyHandler handler, uint32_t virtualKey, uint32_t modifiers,
                       int32_t unused);

// For tests: the service thread's identifier (0 before the first registration)
// and the number of entries in the list.
uint32_t hotkeyServiceThreadId();
std::size_t hotkeyEntryCount();

}  // namespace veltrin
