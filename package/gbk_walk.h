#pragma once
// GBK text is walked one character at a time: a byte of 0x80 or above opens a
// two-byte character, any other byte is a character of its own.
#include <cstddef>
#include <cstdint>

namespace veltrin {

inline constexpr uint8_t kGbkLeadMin = 0x80;

inline bool isGbkLead(uint8_t byte) { return byte >= kGbkLeadMin; }
// Length of the character that starts with `byte`. A lead byte at the very
// end of a text makes the walk step past the end: callers stop at `size`
// and never read the missing second byte.
inline size_t gbkCharLength(uint8_t byte) { return isGbkLead(byte) ? 2 : 1; }

}  // namespace veltrin
