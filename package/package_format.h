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

// Memory bound of a load. Real firmware is a few MiB; a package may carry an
// image of up to kMaxImageSize bytes. Anything past these bounds is refused as
// an illegal or damaged file instead of growing memory with a crafted stream.
inline constexpr size_t kMaxImageSize = size_t{32} << 20;
// Content: the "data=" hex (two characters per image byte), the identity
// lines and the seal.
inline constexpr size_t kContentSlack = size_t{64} << 10;
inline constexpr size_t kMaxContentSize = 2 * kMaxImageSize + kContentSlack;
// The largest file that can hold such content: a deflate encoder falls back
// to stored blocks (5 bytes per 64 KiB) for data that does not compress.
inline constexpr size_t kMaxPackageFileSize = kContainerHeaderSize + kMaxContentSize + kMaxContentSize / 64 + 4096;

// Field keys, in the order each line is tested.
inline constexpr char kKeyProgramNumber[] = "id=";
inline constexpr char kKeyHardwareVersion[] = "ISPVer=";
inline constexpr char kKeySoftwareVersion[] = "Firmware=";
inline constexpr char kKeyImage[] = "data=";

}  // namespace veltrin
