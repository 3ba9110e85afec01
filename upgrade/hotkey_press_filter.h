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

  // A hotkey message arrived at `nowMs` (a millisecond tick that may wrap):
  // true when it is a new press, false when it repeats a held key.
  bool acceptMessage(uint32_t nowMs) {
    const bool newPress = !awaitingRelease_ || nowMs - lastMessageMs_ >= kQuietSpellMs;
    lastMessageMs_ = nowMs;
    if (newPress) awaitingRelease_ = true;
    return newPress;
  }

  // The key was seen up: the next message is a new press.
  void keyReleased() { awaitingRelease_ = false; }

  // True while the key should be polled for its release.
  bool awaitingRelease() const { return awaitingRelease_; }

 private:
  bool awaitingRelease_ = false;
  uint32_t lastMessageMs_ = 0;
};

}  // namespace veltrin
