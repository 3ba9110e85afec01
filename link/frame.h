#pragma once
// Framed messages, the same in both directions:
//   01 A5 L payload[L] checksum-high checksum-low
// The checksum is the 16-bit byte sum of the payload only.
#include <cstdint>
#include <optional>

#include "core/bytes.h"

namespace veltrin {

inline constexpr uint8_t kFrameStart = 0x01;
inline constexpr uint8_t kFrameMark = 0xA5;
inline constexpr size_t kFrameOverhead = 5;
inline constexpr size_t kMaxFramePayload = 255;

uint16_t frameChecksum(const uint8_t* data, size_t size);
inline uint16_t frameChecksum(const Bytes& block) { return frameChecksum(block.data(), block.size()); }

// The frame for `payload` (at most 255 bytes; only the low byte of the length is written).
Bytes buildFrame(const Bytes& payload);

// The payload when `frame` passes all tests, nothing when it is rejected.
std::optional<Bytes> acceptFrame(const Bytes& frame);

}  // namespace veltrin
