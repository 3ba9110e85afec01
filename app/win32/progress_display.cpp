#include "app/win32/progress_display.h"

#include <algorithm>
#include <utility>

namespace veltrin::app {

namespace {
// The bar's range, set at start-up; the control clamps to it.
constexpr int kLowest = 0;
constexpr int kHighest = 100;
}  // namespace

void ProgressDisplay::setPosition(int position) {
  const std::lock_guard<std::mutex> lock(heldMutex_);
  position_ = std::clamp(position, kLowest, kHighest);
}

int ProgressDisplay::position() const {
  {
    const std::lock_guard<std::mutex> lock(heldMutex_);
    if (position_) return *position_;
  }
  return bar_.position();
}

void ProgressDisplay::setText(const std::string& text) {
  const std::lock_guard<std::mutex> lock(heldMutex_);
  text_ = text;
}

std::string ProgressDisplay::text() const {
  {
    const std::lock_guard<std::mutex> lock(heldMutex_);
    if (text_) return *text_;
  }
  return label_.text();
}

// The label has a transparent background: whatever the bar paints under it
// wipes its text, and a new text painted over an old one mixes the two. An
// unchanged value (the run sets both before every frame, and they change
// once in about twenty frames) costs no message and no painting.
void ProgressDisplay::paint() {
  std::optional<int> position;
  std::optional<std::string> text;
  {
    const std::lock_guard<std::mutex> lock(heldMutex_);
    position = std::exchange(position_, std::nullopt);
    text = std::exchange(text_, std::nullopt);
  }
  const bool newPosition = position && *position != bar_.position();
  const bool newText = text && *text != label_.text();
  if (newPosition) {
    bar_.setPosition(*position);
    bar_.updateNow();
  }
  if (newText) {
    label_.setText(*text);
    // The old text is still on the bar unless the bar has just been painted.
    if (!newPosition) bar_.redrawNow();
  }
  if (newPosition && newText) {
    label_.updateNow();
  } else if (newPosition || newText) {
    label_.redrawNow();
  }
}

}  // namespace veltrin::app
