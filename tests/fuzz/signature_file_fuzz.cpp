// The detached signature file: whatever parses prints back byte for byte, its
// statement is the file's first four lines, and checking it against a
// package never passes for a digest it does not name.
#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "package/package_trust.h"
#include "package/signature_file.h"

using namespace veltrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string why;
  const std::optional<SignatureFile> file = parseSignatureFile(text, &why);
  fuzz::require(file.has_value() == why.empty(), "a reason exactly when refused");
  if (size > kMaxSignatureFileSize) fuzz::require(!file, "nothing past the size bound");
  if (!file) return 0;
  fuzz::require(isValidKeyName(file->keyName), "a valid key name");
  fuzz::require(text.starts_with(file->statement), "the statement opens the file");
  fuzz::require(signatureFileText(file->statement, file->signature) == text, "one text per signature file");
  fuzz::require(signatureStatement(file->keyName, file->publicKey, file->packageSha512) == file->statement,
                "the statement as a signer writes it");

  // Any other package digest fails before the signature is looked at.
  Sha512Digest other = file->packageSha512;
  other[0] ^= 0x01;
  const SignatureCheck check = checkSignature(text, other);
  fuzz::require(!check.valid, "a digest the file does not name never passes");
  // The signature itself goes through the library whatever the key's bytes.
  (void)checkSignature(text, file->packageSha512);
  return 0;
}
