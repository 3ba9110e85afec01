#pragma once
// The trust policy: a folder `trusted-keys/` of Ed25519 public keys (PEM),
// one per file NAME.pem, NAME being the key name that signatures carry.
#include <filesystem>
#include <string>
#include <vector>

#include "package/ed25519.h"

namespace veltrin {

inline constexpr char kTrustedKeysFolderName[] = "trusted-keys";
inline constexpr char kKeyFileExtension[] = ".pem";
inline constexpr size_t kMaxTrustedKeys = 64;
// Entries of any kind that a listing reads before it gives up.
inline constexpr size_t kMaxTrustedKeysFolderEntries = 1024;

struct TrustedKey {
  std::string name;
  Ed25519PublicKey key{};
};

struct TrustedKeys {
  // Packages must be signed: the folder holds at least one .pem file.
  bool enforced = false;
  // Why the folder cannot be used (a key file that is no key, too many keys,
  // an unreadable folder); every package is then refused.
  std::string unusable;
  std::vector<TrustedKey> keys;

  const TrustedKey* find(std::string_view name) const;
};

// No folder, or a folder without .pem files: nothing is enforced. Files with
// other extensions and subfolders are ignored.
TrustedKeys readTrustedKeys(const std::filesystem::path& folder);

}  // namespace veltrin
