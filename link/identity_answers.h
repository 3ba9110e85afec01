#pragma once
// Which identity requests are still owed an answer, so that a late answer to
// one letter is never taken for the answer to another.
//
// The machine takes its requests one at a time and answers them in order.
// When an answer comes after the wait for it has ended, the letter is sent
// again and the first copy's answer is read in the second copy's wait; the
// second copy's answer is then still on its way when the next letter goes
// out. Answers carry no letter, only the text: a frame whose payload is the
// one already accepted for another letter that still has copies unanswered
// is taken as that letter's leftover. Where two letters have the same text
// the leftover and the real answer hold the same bytes, so either gives the
// right field; a copy whose answer never came (lost or spoiled) only makes
// such a frame wait for the next attempt.
#include <cstddef>
#include <optional>

#include "core/bytes.h"

namespace veltrin {

class IdentityAnswers {
 public:
  static constexpr size_t kLetters = 3;  // 'M', 'P', 'F' in this order

  // Letter `letter` was written once more.
  void sent(size_t letter);
  // `payload` was accepted as the answer to `letter`.
  void accepted(size_t letter, const Bytes& payload);
  // True when `payload`, read while `letter` waits for its answer, is the
  // leftover answer to another letter; that copy then counts as answered.
  bool takeLeftover(size_t letter, const Bytes& payload);
  // Copies of all letters whose answer has not been read.
  size_t unanswered() const;

 private:
  struct Letter {
    size_t sent = 0;
    size_t answered = 0;
    std::optional<Bytes> payload;
  };
  Letter letters_[kLetters];
};

}  // namespace veltrin
