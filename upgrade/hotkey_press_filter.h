#pragma once
// Tells a new press of a global hotkey from the keyboard's auto-repeat of a
// key held down. Held down, a key delivers one hotkey message per repeat (the
// system's no-repeat flag is not honoured everywhere), and every message would
// start or stop a run. Only the first message after the key was seen released
// counts.
//
// The service polls the key while a press waits for its release. Should the
// release never be seen (the key state can be stale when the key goes up over
// another program's window), a message after a quiet spell longer than any
// keyboard's repeat delay counts as a new press, so the key never goes dead.
#include <cstdint>

namespace veltrin {

class HotkeyPressFilter {
 public:
  // Longer than the longest auto-repeat delay a keyboard can be set to (1 s).
  static constexpr uint32_t kQuietSpellMs = 1500;

  // A hotkey message made at `messageMs` (a millisecond tick that may wrap):
  // true when it is a new press, false when it repeats a held key.
  bool acceptMessage(uint32_t messageMs) {
    if (!awaitingRelease_ && releaseSeen_ && static_cast<int32_t>(messageMs - releaseSeenMs_) <= 0) {
      return false;  // a repeat made before the release, handled only now
    }
    const bool newPress = !awaitingRelease_ || messageMs - lastMessageMs_ >= kQuietSpellMs;
    lastMessageMs_ = messageMs;
    if (newPress) awaitingRelease_ = true;
    return newPress;
  }

  // The key was seen up at `seenMs`: the next message made after that is a
  // new press.
  void keyReleased(uint32_t seenMs) {
    awaitingRelease_ = false;
    releaseSeen_ = true;
    releaseSeenMs_ = seenMs;
  }

  // True while the key should be polled for its release.
  bool awaitingRelease() const { return awaitingRelease_; }

 private:
  bool awaitingRelease_ = false;
  uint32_t lastMessageMs_ = 0;
  bool releaseSeen_ = false;
  uint32_t releaseSeenMs_ = 0;
};

}  // namespace veltrin
