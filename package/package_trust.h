#pragma once
// Whether a package may be used under the trust policy: its detached
// signature checked against the trusted keys.
#include <filesystem>
#include <optional>
#include <string>

#include "package/signature_file.h"
#include "package/trusted_keys.h"

namespace veltrin {

// PACKAGE.mub.sig as found beside the package.
struct DetachedSignature {
  bool present = false;
  std::optional<std::string> text;  // empty when present but unreadable or over the bound
};

// The signature file's text for the package whose file has `packageDigest`
// (SHA-512), signed with `seed` under `keyName`.
std::optional<std::string> signPackage(const Ed25519Seed& seed, std::string_view keyName,
                                       const Sha512Digest& packageDigest);

DetachedSignature readDetachedSignature(const std::filesystem::path& packagePath);

// A signature checked on its own: the file well formed, the package's digest
// the one it names, the statement signed by the key it names.
struct SignatureCheck {
  bool valid = false;
  std::optional<SignatureFile> file;  // when well formed
  std::string why;                    // when not valid
};

SignatureCheck checkSignature(const std::string& signatureText, const Sha512Digest& packageDigest);

enum class TrustOutcome {
  kNotEnforced,   // no trusted keys: packages are used as they are
  kTrusted,       // signed by a trusted key
  kUnsigned,      // keys are trusted, the package has no signature
  kInvalid,       // a signature that fails, or one by a key not trusted
  kKeysUnusable,  // the trusted keys folder cannot be used: every package is refused
};

struct TrustVerdict {
  TrustOutcome outcome = TrustOutcome::kInvalid;
  std::string signer;  // the key name, when trusted
  std::string why;     // when refused
};

bool refused(const TrustVerdict& verdict);

// `packageDigest` is the SHA-512 of the package file's bytes.
TrustVerdict judgePackage(const TrustedKeys& keys, const DetachedSignature& signature,
                          const Sha512Digest& packageDigest);

}  // namespace veltrin
