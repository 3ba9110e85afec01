// A held hotkey acts once: the keyboard's auto-repeat is not a new press.
#include "upgrade/hotkey_press_filter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace veltrin {
namespace {

// One event on the service thread: a hotkey message at a time, or the key
// seen released.
struct Event {
  enum Kind { Message, Released } kind;
  uint32_t atMs;
};

// The messages of `events` that count as presses, by their times.
std::vector<uint32_t> acceptedPresses(const std::vector<Event>& events) {
  HotkeyPressFilter filter;
  std::vector<uint32_t> accepted;
  for (const Event& event : events) {
    if (event.kind == Event::Released) {
      filter.keyReleased(event.atMs);
    } else if (filter.acceptMessage(event.atMs)) {
      accepted.push_back(event.atMs);
    }
  }
  return accepted;
}

// A key held from `fromMs` with the usual repeat: a first repeat after
// `delayMs`, then one every `periodMs`, up to `untilMs`.
std::vector<Event> held(uint32_t fromMs, uint32_t untilMs, uint32_t delayMs = 500, uint32_t periodMs = 33) {
  std::vector<Event> events{{Event::Message, fromMs}};
  for (uint32_t t = fromMs + delayMs; t < untilMs; t += periodMs) events.push_back({Event::Message, t});
  return events;
}

std::vector<Event> operator+(std::vector<Event> a, const std::vector<Event>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(HotkeyPressFilter, DecidesWhichMessagesArePresses) {
  using V = std::vector<uint32_t>;
  struct Case {
    const char* what;
    std::vector<Event> events;
    V presses;
  };
  const auto release = [](uint32_t atMs) { return Event{Event::Released, atMs}; };
  const std::vector<Case> cases = {
      {"one tap", {{Event::Message, 1000}, release(1100)}, V{1000}},
      {"held for five seconds: the repeats are not presses", held(1000, 6000), V{1000}},
      {"held with the slowest repeat (1 s delay, 400 ms period)", held(1000, 6000, 1000, 400), V{1000}},
      {"two taps in quick succession, released between",
       {{Event::Message, 1000}, release(1080), {Event::Message, 1150}}, V{1000, 1150}},
      {"held, released, held again", held(1000, 3000) + std::vector<Event>{release(3010)} + held(3200, 5000),
       V{1000, 3200}},
      // The last repeat was made just before the key went up and is handled
      // only after the release was seen.
      {"a repeat handled after the release was seen",
       {{Event::Message, 1000}, {Event::Message, 1500}, release(1530), {Event::Message, 1520},
        {Event::Message, 1530}, {Event::Message, 1700}},
       V{1000, 1700}},
      // The release was never seen (a stale key state): the key must not go
      // dead, a press after a quiet spell counts.
      {"release unseen, next press after a quiet spell",
       {{Event::Message, 1000}, {Event::Message, 1000 + HotkeyPressFilter::kQuietSpellMs}}, V{1000, 2500}},
      {"release unseen, a message just inside the quiet spell is a repeat",
       {{Event::Message, 1000}, {Event::Message, 1000 + HotkeyPressFilter::kQuietSpellMs - 1}}, V{1000}},
      {"the millisecond tick wraps while the key is held", held(0xFFFFFF00u, 0xFFFFFFF0u, 100, 20) +
       held(0, 2000, 0, 20), V{0xFFFFFF00u}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(acceptedPresses(c.events), c.presses) << c.what;
  }
}

TEST(HotkeyPressFilter, PollsOnlyBetweenAPressAndItsRelease) {
  HotkeyPressFilter filter;
  EXPECT_FALSE(filter.awaitingRelease());
  ASSERT_TRUE(filter.acceptMessage(10));
  EXPECT_TRUE(filter.awaitingRelease());
  filter.keyReleased(20);
  EXPECT_FALSE(filter.awaitingRelease());
}

}  // namespace
}  // namespace veltrin
