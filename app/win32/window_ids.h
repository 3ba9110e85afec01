#pragma once
// The main window's status-bar layout, timers and private messages.
#include <windows.h>

#include <cstdint>

namespace veltrin::app {

// Status bar: two parts of 180 pixels, the clock in part 1. With the
// simulated machine a third part at the right end holds its marker; the
// company part gives up the room.
inline constexpr int kStatusPartWidth = 180;
inline constexpr int kClockPart = 1;
inline constexpr int kSimulationPart = 2;
inline constexpr int kSimulationPartWidth = 96;
inline constexpr int kNarrowClockPartWidth = 160;
inline constexpr int kNarrowestCompanyPartWidth = 72;

// Timers of the main window.
inline constexpr uintptr_t kClockTimerId = 1;
inline constexpr uintptr_t kReplyTimerId = 2;
inline constexpr uint32_t kClockFirstTickMs = 1;
inline constexpr uint32_t kClockPeriodMs = 1000;
inline constexpr uint32_t kReplyTimerInitialMs = 0;

// F8 presses are handed to the user-interface thread with this message.
inline constexpr unsigned kF8Message = WM_APP + 8;
inline constexpr uint32_t kF8VirtualKey = VK_F8;

// The answer to the question asked before a close during a run comes back to
// the user-interface thread with one of these messages.
inline constexpr unsigned kCloseConfirmedMessage = WM_APP + 9;
inline constexpr unsigned kCloseDeclinedMessage = WM_APP + 10;

}  // namespace veltrin::app
