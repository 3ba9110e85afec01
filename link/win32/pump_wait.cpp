#include "link/win32/pump_wait.h"

#include <windows.h>

namespace veltrin {
namespace {

// Not in every SDK's headers; Windows 10 1803 and later understand it and
// older systems refuse it, so the plain timer is the fallback.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
constexpr DWORD CREATE_WAITABLE_TIMER_HIGH_RESOLUTION = 0x00000002;
#endif

// Below this a timer wait overshoots by more than the wait itself (a plain
// timer ticks every 15.6 ms), so the queue is polled against the clock instead.
constexpr int32_t kPollBelowMicroseconds = 1000;
// Relative due times are negative counts of 100 ns.
constexpr double kDueUnitsPerMicrosecond = -10.0;

// Dispatches what is queued, stopping before a WM_QUIT so the main loop sees it.
void dispatchPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT) {
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

int64_t counterNow() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// A short wait: dispatch, spin on the clock, and look at the queue once more
// so that the look ends about when the time is up. A look at the queue is a
// server round trip under Wine that also gives the processor away (tens of
// microseconds, far more on a busy machine); looking over and over only made
// the wait overshoot. Bounded by kPollBelowMicroseconds, so never a long spin.
void pollWait(int32_t microseconds) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  const int64_t ticks = static_cast<int64_t>(microseconds) * frequency.QuadPart / 1000000;
  const int64_t start = counterNow();
  dispatchPending();
  const int64_t lookCost = counterNow() - start;
  if (lookCost >= ticks) return;
  while (counterNow() - start < ticks - lookCost) YieldProcessor();
  dispatchPending();
  while (counterNow() - start < ticks) YieldProcessor();
}

// An unnamed auto-reset timer, high resolution where the system offers it.
HANDLE createTimer() {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
  if (timer) return timer;
  return CreateWaitableTimerW(nullptr, FALSE, nullptr);
}

void timerWait(int32_t microseconds) {
  HANDLE timer = createTimer();
  if (!timer) {
    dispatchPending();
    return;
  }
  LARGE_INTEGER due;
  due.QuadPart = static_cast<LONGLONG>(microseconds * kDueUnitsPerMicrosecond);
  if (SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
    for (;;) {
      const DWORD woken = MsgWaitForMultipleObjects(1, &timer, FALSE, INFINITE, QS_ALLINPUT);
      if (woken == WAIT_OBJECT_0) break;
      dispatchPending();
      // A failed wait would fail again at once: return rather than spin.
      if (woken != WAIT_OBJECT_0 + 1) break;
    }
  } else {
    dispatchPending();
  }
  CancelWaitableTimer(timer);
  CloseHandle(timer);
}

}  // namespace

void win32PumpWait(int32_t microseconds) {
  if (microseconds < kPollBelowMicroseconds) {
    pollWait(microseconds);
    return;
  }
  timerWait(microseconds);
}

}  // namespace veltrin
