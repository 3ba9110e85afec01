#pragma once
// Ed25519 keys in the PEM files OpenSSL writes: "PUBLIC KEY" (SubjectPublicKeyInfo)
// and "PRIVATE KEY" (unencrypted PKCS#8).
#include <optional>
#include <string_view>

#include "package/ed25519.h"

namespace veltrin {

// A key file is a few lines; anything longer is not one of ours.
inline constexpr size_t kMaxKeyFileSize = 4096;

// Text outside the one PEM block (comments before or after) is ignored; line
// ends may be LF or CR LF. Any other key type, an encrypted key, or a block
// that does not decode gives nothing.
std::optional<Ed25519PublicKey> readPublicKeyPem(std::string_view text);
std::optional<Ed25519Seed> readPrivateKeyPem(std::string_view text);

std::string publicKeyPem(const Ed25519PublicKey& key);

}  // namespace veltrin
