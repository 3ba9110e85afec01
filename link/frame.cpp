/*
 * Wraps a payload in the start, mark and length bytes plus a big-endian 16-bit byte sum, and
 * checks received frames against the same layout.
 */
#include "link/frame.h"

namespace veltrin {

uint16_t frameChecksum(const uint8_t* data, size_t size) {
  uint16_t sum = 0;
  // The sum wraps modulo 65536; for example, payload FF FF 02 sums to 0x0200 and is sent as 02 00.
  for (size_t i = 0; i < size; ++i) sum = static_cast<uint16_t>(sum + data[i]);
  return sum;
}

Bytes buildFrame(const Bytes& payload) {
  const uint16_t sum = frameChecksum(payload);
  Bytes frame;
  frame.reserve(payload.size() + kFrameOverhead);
  frame.push_back(kFrameStart);
  frame.push_back(kFrameMark);
  frame.push_back(static_cast<uint8_t>(payload.size() & 0xFF));
  frame.insert(frame.end(), payload.begin(), payload.end());
  frame.push_back(static_cast<uint8_t>(sum >> 8));
  frame.push_back(static_cast<uint8_t>(sum & 0xFF));
  return frame;
}

std::optional<Bytes> acceptFrame(const Bytes& frame) {
  if (frame.size() < 2 || frame[0] != kFrameStart || frame[1] != kFrameMark) return std::nullopt;
  // This size test runs before frame[2] is read, so every index below stays inside the block.
  if (frame.size() < kFrameOverhead) return std::nullopt;
  const size_t length = frame[2];
  // A frame that readFrame returned cut short by a read time-out has fewer bytes than its length
  // byte claims, so it is rejected here.
  if (length != frame.size() - kFrameOverhead) return std::nullopt;
  const uint16_t sum = frameChecksum(frame.data() + 3, length);
  if (frame[3 + length] != (sum >> 8) || frame[4 + length] != (sum & 0xFF)) return std::nullopt;
  return Bytes(frame.begin() + 3, frame.begin() + 3 + static_cast<std::ptrdiff_t>(length));
}

}  // namespace veltrin
