#pragma once
// Bytes and sizes of the machine's side of the link.
#include <cstddef>
#include <cstdint>

namespace veltrin::sim {

inline constexpr uint8_t kProbe = 0x7F;
inline constexpr uint8_t kStartRequest = 0x5E;
inline constexpr uint8_t kCancel = 0x18;
inline constexpr uint8_t kStartSignal = 'C';
inline constexpr uint8_t kAck = 0x06;
inline constexpr uint8_t kNak = 0x15;
inline constexpr uint8_t kEot = 0x04;
inline constexpr uint8_t kSoh = 0x01;
inline constexpr uint8_t kFrameStart = 0x01;
inline constexpr uint8_t kFrameMark = 0xA5;
inline constexpr size_t kBlockSize = 128;
inline constexpr size_t kDataFrameSize = kBlockSize + 5;
inline constexpr uint8_t kEndMarker[4] = {0x04, 0x00, 0x00, 0x00};
inline constexpr uint32_t kBitsPerByte = 10;  // start, 8 data, stop

}  // namespace veltrin::sim
