/*
 * Decides whether a package may be used by combining three inputs: the trusted keys read from the
 * folder, the detached signature found beside the package, and the SHA-512 of the package file.
 * checkSignature parses the signature file and verifies it on its own terms. judgePackage then
 * also requires that the signing key's name is trusted and that the trusted key equals the public
 * key in the file. signPackage builds its text with the same signatureStatement and
 * signatureFileText that the checking side parses.
 */
#include "package/package_trust.h"

#include "package/small_file.h"

namespace veltrin {
namespace {

TrustVerdict verdict(TrustOutcome outcome, std::string why) {
  TrustVerdict v;
  v.outcome = outcome;
  v.why = std::move(why);
  return v;
}

}  // namespace

std::optional<std::string> signPackage(const Ed25519Seed& seed, std::string_view keyName,
                                       const Sha512Digest& packageDigest) {
  // An invalid name is refused before signing, since parseSignatureFile would reject the resulting
  // file.
  if (!isValidKeyName(keyName)) return std::nullopt;
  const std::optional<Ed25519PublicKey> key = ed25519PublicKeyOf(seed);
  if (!key) return std::nullopt;
  const std::string statement = signatureStatement(keyName, *key, packageDigest);
  const std::optional<Ed25519Signature> signature = ed25519Sign(seed, statement);
  if (!signature) return std::nullopt;
  return signatureFileText(statement, *signature);
}

// The signature path is the package path with ".sig" appended, so firmware.mub becomes
// firmware.mub.sig.
DetachedSignature readDetachedSignature(const std::filesystem::path& packagePath) {
  std::filesystem::path signaturePath = packagePath;
  signaturePath += kSignatureFileSuffix;
  DetachedSignature signature;
  std::string text;
  const SmallFileRead read = readSmallFile(signaturePath, kMaxSignatureFileSize, text);
  // Only a missing file counts as unsigned. A file that exists but is too large or unreadable is
  // marked present with no text, which judgePackage turns into kInvalid.
  if (read == SmallFileRead::kMissing) return signature;
  signature.present = true;
  if (read == SmallFileRead::kRead) signature.text = std::move(text);
  return signature;
}

SignatureCheck checkSignature(const std::string& signatureText, const Sha512Digest& packageDigest) {
  SignatureCheck check;
  check.file = parseSignatureFile(signatureText, &check.why);
  if (!check.file) {
    check.why = "the signature file is malformed: " + check.why;
    return check;
  }
  // The digest is compared first, so a signature made for another package is reported as such even
  // when its Ed25519 signature would verify.
  if (packageDigest != check.file->packageSha512) {
    check.why = "the package is not the one signed (its SHA-512 differs)";
  } else if (!ed25519Verify(check.file->publicKey, check.file->statement, check.file->signature)) {
    check.why = "the signature does not verify";
  } else {
    check.valid = true;
  }
  return check;
}

// Only kNotEnforced and kTrusted let the package be used; kUnsigned, kInvalid and kKeysUnusable
// refuse it.
bool refused(const TrustVerdict& verdict) {
  return verdict.outcome != TrustOutcome::kNotEnforced && verdict.outcome != TrustOutcome::kTrusted;
}

TrustVerdict judgePackage(const TrustedKeys& keys, const DetachedSignature& signature,
                          const Sha512Digest& packageDigest) {
  // An unusable folder is tested before enforcement, so a broken folder never falls through to
  // accepting packages.
  if (!keys.unusable.empty()) return verdict(TrustOutcome::kKeysUnusable, keys.unusable);
  if (!keys.enforced) return verdict(TrustOutcome::kNotEnforced, "");
  if (!signature.present) return verdict(TrustOutcome::kUnsigned, "the package is not signed");
  if (!signature.text) return verdict(TrustOutcome::kInvalid, "the signature file cannot be read or is too long");
  const SignatureCheck check = checkSignature(*signature.text, packageDigest);
  if (!check.valid) return verdict(TrustOutcome::kInvalid, check.why);
  const TrustedKey* trusted = keys.find(check.file->keyName);
  if (trusted == nullptr) {
    return verdict(TrustOutcome::kInvalid, "signed by key " + check.file->keyName + ", which is not trusted");
  }
  // A file may name a trusted key yet carry another public key and still verify against it, so the
  // key bytes are compared as well as the name.
  if (trusted->key != check.file->publicKey) {
    return verdict(TrustOutcome::kInvalid, "signed as " + check.file->keyName + " with another key than the trusted one");
  }
  TrustVerdict v = verdict(TrustOutcome::kTrusted, "");
  v.signer = check.file->keyName;
  return v;
}

}  // namespace veltrin
