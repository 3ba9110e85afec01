#pragma once
// The detached signature of a package, PACKAGE.mub.sig: five text lines,
// each ending with LF.
//
//   veltrin-mub-signature 1
//   key: NAME                  the signer's key name, [A-Za-z0-9._-], 1..64, as its file NAME.pem
//   public-key: BASE64         the signer's Ed25519 public key (32 bytes)
//   sha512: HEX                SHA-512 of the package file's bytes (128 lower-case hex digits)
//   signature: BASE64          Ed25519 (RFC 8032, pure) over the statement: the first four
//                              lines exactly as they stand in the file, line ends included
//
// Signing the statement instead of the package keeps the signed message small
// (a package is up to 64 MiB); the SHA-512 line binds it to the package. A
// vendor can sign a statement with `openssl pkeyutl -sign -rawin`.
#include <optional>
#include <string>
#include <string_view>

#include "package/ed25519.h"

namespace veltrin {

inline constexpr size_t kMaxSignatureFileSize = 4096;
inline constexpr size_t kMaxKeyNameSize = 64;
inline constexpr char kSignatureFileSuffix[] = ".sig";

struct SignatureFile {
  std::string keyName;
  Ed25519PublicKey publicKey{};
  Sha512Digest packageSha512{};
  std::string statement;  // the signed text
  Ed25519Signature signature{};
};

bool isValidKeyName(std::string_view name);

// The statement for a package, as a signer writes it.
std::string signatureStatement(std::string_view keyName, const Ed25519PublicKey& key, const Sha512Digest& digest);
// The whole file: the statement and its signature line.
std::string signatureFileText(std::string_view statement, const Ed25519Signature& signature);

// A file that breaks any rule above, or is longer than the bound, gives
// nothing and `why` says which rule.
std::optional<SignatureFile> parseSignatureFile(std::string_view text, std::string* why = nullptr);

}  // namespace veltrin
