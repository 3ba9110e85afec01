#pragma once
// The bytes the upgrade run exchanges with the machine's loader, and the
// data frame's layout.
#include <cstddef>
#include <cstdint>

namespace veltrin::upgrade_codes {

// Single bytes exchanged with the machine's loader.
inline constexpr uint8_t kStartRequest = 0x5E;
inline constexpr uint8_t kCancel = 0x18;
inline constexpr uint8_t kAskProgramNumber = 'M';
inline constexpr uint8_t kAskHardwareVersion = 'P';
inline constexpr uint8_t kAskSoftwareVersion = 'F';
inline constexpr uint8_t kReadyForData = 'C';
inline constexpr uint8_t kAck = 0x06;
inline constexpr uint8_t kNak = 0x15;
inline constexpr uint8_t kTooLongForChip = 0x18;
inline constexpr uint8_t kChecksumError = 0x04;
// Written after the last data frame: the integer 4, 32-bit little-endian.
inline constexpr uint8_t kEndMarker[4] = {0x04, 0x00, 0x00, 0x00};

// Data frames: SOH, number, complement, 128 bytes, checksum high and low.
inline constexpr uint8_t kDataFrameStart = 0x01;
inline constexpr size_t kBlockSize = 128;
inline constexpr size_t kDataFrameSize = kBlockSize + 5;
// Erased flash: the fill of a partial last block.
inline constexpr uint8_t kErasedByte = 0xFF;

}  // namespace veltrin::upgrade_codes
