/*
 * Keeps per-letter counts of copies sent and answers read, along with the last accepted payload
 * that takeLeftover compares frames against.
 */
#include "link/identity_answers.h"

namespace veltrin {

void IdentityAnswers::sent(size_t letter) { ++letters_[letter].sent; }

void IdentityAnswers::accepted(size_t letter, const Bytes& payload) {
  Letter& l = letters_[letter];
  ++l.answered;
  l.payload = payload;
}

bool IdentityAnswers::takeLeftover(size_t letter, const Bytes& payload) {
  for (size_t other = 0; other < kLetters; ++other) {
    Letter& l = letters_[other];
    // A letter with no accepted payload compares unequal and is skipped. The first letter that
    // matches absorbs the frame.
    if (other == letter || l.answered >= l.sent || l.payload != payload) continue;
    ++l.answered;
    return true;
  }
  return false;
}

size_t IdentityAnswers::unanswered() const {
  size_t total = 0;
  // The clamp keeps the sum from wrapping when accepted ran more often than sent.
  for (const Letter& l : letters_) total += l.sent > l.answered ? l.sent - l.answered : 0;
  return total;
}

}  // namespace veltrin
