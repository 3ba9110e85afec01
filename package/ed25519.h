#pragma once
// Ed25519 signatures, and the digests signatures and the window name, through libgcrypt.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrin {

using Ed25519PublicKey = std::array<uint8_t, 32>;
using Ed25519Seed = std::array<uint8_t, 32>;  // the private key as PKCS#8 holds it
using Ed25519Signature = std::array<uint8_t, 64>;
using Sha512Digest = std::array<uint8_t, 64>;

Sha512Digest sha512(const uint8_t* data, size_t size);
// 64 lower-case hexadecimal characters.
std::string sha256Hex(const uint8_t* data, size_t size);

std::optional<Ed25519PublicKey> ed25519PublicKeyOf(const Ed25519Seed& seed);

// Pure Ed25519 (RFC 8032) over `message`, which stays small: the library
// holds it as one S-expression atom.
inline constexpr size_t kMaxSignedMessageSize = 16 * 1024;
std::optional<Ed25519Signature> ed25519Sign(const Ed25519Seed& seed, std::string_view message);
bool ed25519Verify(const Ed25519PublicKey& key, std::string_view message, const Ed25519Signature& signature);

}  // namespace veltrin
