/*
 * Reads the trusted-keys folder into a TrustedKeys list, where each key is named by its file stem
 * and looked up with find. A folder that does not exist gives an empty list that is not enforced.
 * Once any .pem entry is seen, enforcement is on. From then on, any problem makes the whole set
 * unusable instead of dropping only that key: a bad name, too many keys, an unreadable or
 * non-Ed25519 file, or a folder error.
 */
#include "package/trusted_keys.h"

#include <system_error>

#include "package/key_pem.h"
#include "package/signature_file.h"
#include "package/small_file.h"

namespace veltrin {
namespace {

// unusable also sets enforced, so judgePackage refuses every package.
TrustedKeys unusable(std::string why) {
  TrustedKeys keys;
  keys.enforced = true;
  keys.unusable = std::move(why);
  return keys;
}

// The UTF-8 bytes of the file name are copied into a std::string for use in messages.
std::string displayName(const std::filesystem::path& path) {
  const std::u8string name = path.filename().u8string();
  return std::string(name.begin(), name.end());
}

// ".pem" in any letter case: a key named VENDOR.PEM counts (and fails closed
// if it is no key) rather than being passed over.
bool isKeyFile(const std::filesystem::path& path) {
  const std::u8string extension = path.extension().u8string();
  const std::string_view wanted = kKeyFileExtension;
  if (extension.size() != wanted.size()) return false;
  for (size_t n = 0; n < wanted.size(); ++n) {
    const char c = static_cast<char>(extension[n]);
    // Only ASCII upper-case letters are folded, by adding 32: 'P' (0x50) becomes 'p' (0x70).
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != wanted[n]) return false;
  }
  return true;
}

}  // namespace

// Linear search that returns the first key of that name, or null when none matches.
const TrustedKey* TrustedKeys::find(std::string_view name) const {
  for (const TrustedKey& key : keys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

TrustedKeys readTrustedKeys(const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(folder, error);
  // A missing folder gives the default result, which is neither enforced nor unusable, so packages
  // are used as they are.
  if (status.type() == std::filesystem::file_type::not_found) return {};
  if (error || status.type() != std::filesystem::file_type::directory) {
    return unusable("the trusted keys folder cannot be read");
  }
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return unusable("the trusted keys folder cannot be read");

  TrustedKeys result;
  size_t seen = 0;
  // increment with an error code reports a failing step instead of throwing; the error is checked
  // at the top of the next pass and again after the loop.
  for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    if (error) return unusable("the trusted keys folder cannot be read");
    // Every entry counts against the bound, whether or not it is a key file.
    if (++seen > kMaxTrustedKeysFolderEntries) return unusable("the trusted keys folder has too many entries");
    const std::filesystem::path& path = entries->path();
    if (!isKeyFile(path)) continue;
    std::error_code typeError;
    // If the entry's type cannot be learned, it is not skipped, and the read that follows decides.
    if (entries->is_directory(typeError)) continue;
    // enforced is set before the entry is checked, so even a single broken key file turns
    // enforcement on and makes the folder refuse packages.
    result.enforced = true;
    const std::string file = displayName(path);
    const std::u8string stem = path.stem().u8string();
    const std::string name(stem.begin(), stem.end());
    if (!isValidKeyName(name)) return unusable("key file " + file + ": the name is not a key name");
    // The count is tested before reading, so the 65th key file makes the folder unusable.
    if (result.keys.size() == kMaxTrustedKeys) return unusable("more than 64 trusted keys");
    std::string text;
    const SmallFileRead read = readSmallFile(path, kMaxKeyFileSize, text);
    if (read == SmallFileRead::kTooLarge) return unusable("key file " + file + " is longer than 4096 bytes");
    if (read != SmallFileRead::kRead) return unusable("key file " + file + " cannot be read");
    const std::optional<Ed25519PublicKey> key = readPublicKeyPem(text);
    if (!key) return unusable("key file " + file + " is not an Ed25519 public key");
    result.keys.push_back({name, *key});
  }
  if (error) return unusable("the trusted keys folder cannot be read");
  return result;
}

}  // namespace veltrin
