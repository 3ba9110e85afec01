// win32PumpWait on a real message queue: how long it waits, what it
// dispatches inside the wait, that WM_QUIT survives it, and that it releases
// every handle it makes.
#include "link/win32/pump_wait.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace veltrin {
namespace {

constexpr UINT kCounted = WM_APP + 1;
constexpr UINT kNested = WM_APP + 2;
constexpr UINT kSent = WM_APP + 3;

int64_t nowMicroseconds() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return now.QuadPart * 1000000 / frequency.QuadPart;
}

// What the test window saw, reset for every test.
struct WindowLog {
  int counted = 0;
  int timerTicks = 0;
  int sent = 0;
  int nestedDone = 0;
  std::wstring chars;
};
WindowLog g_log;

LRESULT CALLBACK countingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kCounted: ++g_log.counted; return 0;
    case WM_TIMER: ++g_log.timerTicks; return 0;
    case WM_CHAR: g_log.chars.push_back(static_cast<wchar_t>(wParam)); return 0;
    case kSent: ++g_log.sent; return 0;
    case kNested:
      // A command handler that itself waits, as the link does inside a stop.
      win32PumpWait(static_cast<int32_t>(wParam));
      ++g_log.nestedDone;
      return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

// One message-only window with the counting procedure; drains the queue
// (including a WM_QUIT a test left there) on tear-down.
class PumpWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = {};
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = countingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"PumpWaitTestWindow";
    RegisterClassW(&windowClass);
    window_ = CreateWindowW(L"PumpWaitTestWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            windowClass.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    DestroyWindow(window_);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
  }
  HWND window_ = nullptr;
};

// Both ways of waiting: polling below a millisecond, a waitable timer above.
constexpr int32_t kWaits[] = {0, 1, 10, 500, 999, 1000, 5000, 50000, 200000};

TEST_F(PumpWaitTest, ReturnsAfterTheTimeAskedAndNotLongAfter) {
  for (int32_t wait : kWaits) {
    const int64_t start = nowMicroseconds();
    win32PumpWait(wait);
    const int64_t elapsed = nowMicroseconds() - start;
    EXPECT_GE(elapsed, wait) << "wait " << wait;
    EXPECT_LT(elapsed, wait + 1000000) << "wait " << wait;
  }
}

TEST_F(PumpWaitTest, NegativeTimeReturnsAtOnceAfterDispatching) {
  PostMessageW(window_, kCounted, 0, 0);
  const int64_t start = nowMicroseconds();
  win32PumpWait(-5000000);
  EXPECT_LT(nowMicroseconds() - start, 1000000);
  EXPECT_EQ(g_log.counted, 1);
}

TEST_F(PumpWaitTest, DispatchesMessagesAlreadyQueuedInEveryKindOfWait) {
  for (int32_t wait : {0, 10, 5000}) {
    g_log = {};
    for (int i = 0; i < 3; ++i) PostMessageW(window_, kCounted, 0, 0);
    win32PumpWait(wait);
    EXPECT_EQ(g_log.counted, 3) << "wait " << wait;
  }
}

TEST_F(PumpWaitTest, DispatchesMessagesPostedDuringTheWait) {
  std::atomic<int64_t> postedAt{0};
  std::thread poster([&] {
    Sleep(30);
    for (int i = 0; i < 3; ++i) PostMessageW(window_, kCounted, 0, 0);
    postedAt = nowMicroseconds();
  });
  const int64_t start = nowMicroseconds();
  win32PumpWait(300000);
  const int64_t end = nowMicroseconds();
  poster.join();
  ASSERT_LT(postedAt.load(), end) << "the poster was too slow to test anything";
  EXPECT_GE(end - start, 300000);
  EXPECT_EQ(g_log.counted, 3);
}

TEST_F(PumpWaitTest, AnswersMessagesSentFromAnotherThreadDuringTheWait) {
  std::atomic<int64_t> answeredAt{0};
  std::thread sender([&] {
    Sleep(30);
    SendMessageW(window_, kSent, 0, 0);
    answeredAt = nowMicroseconds();
  });
  win32PumpWait(300000);
  const int64_t end = nowMicroseconds();
  sender.join();
  EXPECT_EQ(g_log.sent, 1);
  EXPECT_GT(answeredAt.load(), 0);
  EXPECT_LT(answeredAt.load(), end) << "the sent message waited for the end of the wait";
}

TEST_F(PumpWaitTest, TranslatesKeysIntoCharacters) {
  // A posted key-down becomes a WM_CHAR only through TranslateMessage.
  const UINT scan = MapVirtualKeyW('A', MAPVK_VK_TO_VSC);
  PostMessageW(window_, WM_KEYDOWN, 'A', 1 | (static_cast<LPARAM>(scan) << 16));
  win32PumpWait(20000);
  EXPECT_EQ(g_log.chars, L"a");
}

TEST_F(PumpWaitTest, WindowAndThreadTimersTickInsideAFiftyMillisecondWait) {
  static std::atomic<int> threadTicks{0};
  threadTicks = 0;
  ASSERT_NE(SetTimer(window_, 1, 10, nullptr), 0u);
  const UINT_PTR threadTimer =
      SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { ++threadTicks; });
  ASSERT_NE(threadTimer, 0u);
  win32PumpWait(50000);
  KillTimer(window_, 1);
  KillTimer(nullptr, threadTimer);
  EXPECT_GE(g_log.timerTicks, 1);
  EXPECT_GE(threadTicks.load(), 1);
}

TEST_F(PumpWaitTest, HandlerThatWaitsInsideTheWaitReturnsToIt) {
  PostMessageW(window_, kNested, 20000, 0);
  PostMessageW(window_, kNested, 500, 0);
  PostMessageW(window_, kCounted, 0, 0);
  const int64_t start = nowMicroseconds();
  win32PumpWait(50000);
  EXPECT_GE(nowMicroseconds() - start, 50000);
  EXPECT_EQ(g_log.nestedDone, 2);
  EXPECT_EQ(g_log.counted, 1);
}

// A thread's CPU time in microseconds (kernel plus user).
int64_t threadCpuMicroseconds() {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  auto value = [](FILETIME time) {
    return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                                time.dwLowDateTime);
  };
  return (value(kernel) + value(user)) / 10;
}

TEST_F(PumpWaitTest, LeavesWmQuitQueuedAndStillWaitsWithoutSpinning) {
  for (int32_t wait : {500, 200000}) {
    PostMessageW(window_, kCounted, 0, 0);
    PostQuitMessage(7);
    const int64_t cpuBefore = threadCpuMicroseconds();
    const int64_t start = nowMicroseconds();
    win32PumpWait(wait);
    const int64_t elapsed = nowMicroseconds() - start;
    const int64_t cpu = threadCpuMicroseconds() - cpuBefore;

    EXPECT_GE(elapsed, wait) << "wait " << wait;
    EXPECT_LT(elapsed, wait + 1000000) << "wait " << wait;
    if (wait >= 100000) {
      // A pending WM_QUIT must not wake the wait over and over.
      EXPECT_LT(cpu, wait / 2) << "wait " << wait;
    }
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "wait " << wait;
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT)) << "wait " << wait;
    EXPECT_EQ(msg.wParam, 7u) << "wait " << wait;
    EXPECT_EQ(g_log.counted, 1) << "wait " << wait;
    g_log.counted = 0;
  }
}

// The value a new handle gets: freed slots are handed out again (Wine takes
// the lowest free one, Windows the last freed), so a leaked handle moves it.
// Wine's GetProcessHandleCount always answers 0, hence this probe.
uintptr_t nextHandleValue() {
  HANDLE probe = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  CloseHandle(probe);
  return reinterpret_cast<uintptr_t>(probe);
}

TEST_F(PumpWaitTest, ReleasesEveryHandleOverTenThousandWaits) {
  const uintptr_t before = nextHandleValue();
  // The probe must notice one handle left open, or the check proves nothing.
  HANDLE kept = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  ASSERT_NE(nextHandleValue(), before);
  CloseHandle(kept);
  ASSERT_EQ(nextHandleValue(), before);
  DWORD countBefore = 0;
  GetProcessHandleCount(GetCurrentProcess(), &countBefore);

  for (int i = 0; i < 10000; ++i) win32PumpWait(i % 2 ? 1000 : 10);

  EXPECT_EQ(nextHandleValue(), before);
  DWORD countAfter = 0;
  GetProcessHandleCount(GetCurrentProcess(), &countAfter);
  EXPECT_LE(countAfter, countBefore);
}

}  // namespace
}  // namespace veltrin
