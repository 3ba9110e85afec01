#pragma once
// Layout constants of the .mub container.
#include <cstddef>
#include <cstdint>

namespace veltrin {

inline constexpr uint32_t kContainerMagic = 0x033E0F0Du;  // bytes 0D 0F 3E 03
inline constexpr size_t kContainerHeaderSize = 8;         // magic, stated length L
inline constexpr size_t kSealSize = 32;                   // lower-case MD5 hex of the body
inline constexpr size_t kIdentityTextLimit = 128;         // identity texts keep their last 128 bytes
inline constexpr int kZlibWindowBits = 15;

// Field keys, in the order each line is tested.
inline constexpr char kKeyProgramNumber[] = "id=";
inline constexpr char kKeyHardwareVersion[] = "ISPVer=";
inline constexpr char kKeySoftwareVersion[] = "Firmware=";
inline constexpr char kKeyImage[] = "data=";

}  // namespace veltrin
