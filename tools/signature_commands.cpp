/*
 * Runs mubtool's sign and verify commands. Sign reads an Ed25519 private key, loads the package to
 * get its SHA-512 digest, and writes the signature beside the package under kSignatureFileSuffix.
 * Verify hashes the package and asks judgeTrust for a verdict against the trusted keys. Only when
 * no keys are enforced does it check the detached signature on its own. That case ends with
 * kExitNoTrustedKeys even when the signature is valid.
 */
#include "tools/signature_commands.h"

#include <optional>

#include "package/key_pem.h"
#include "package/package_format.h"
#include "package/package_trust.h"
#include "package/small_file.h"
#include "tools/command_texts.h"
#include "tools/file_bytes.h"
#include "tools/package_file.h"
#include "tools/package_trust.h"

namespace veltrin::mubtool {
namespace {

// The file name without its folder and last extension, e.g. "keys/release.pem" gives "release".
std::string keyNameOf(const std::string& keyPath) {
  const std::u8string stem = utf8Path(keyPath).stem().u8string();
  return std::string(stem.begin(), stem.end());
}

}  // namespace

std::string signUsage() { return command_texts::kSignUsage; }
std::string verifyUsage() { return command_texts::kVerifyUsage; }

MubtoolResult signCommand(const std::vector<std::string>& args) {
  std::optional<std::string> packagePath, keyPath, name;
  // args[0] is the command name. When --key or --name is repeated the last value wins, and any
  // other argument is taken as the package.
  for (size_t n = 1; n < args.size(); ++n) {
    if (args[n] == "--key" || args[n] == "--name") {
      if (n + 1 >= args.size()) return usageFailure("missing value after " + args[n], signUsage());
      (args[n] == "--key" ? keyPath : name) = args[n + 1];
      ++n;
    } else if (packagePath) {
      return usageFailure("sign takes one package", signUsage());
    } else {
      packagePath = args[n];
    }
  }
  if (!packagePath || !keyPath) return usageFailure("sign needs a package and --key", signUsage());
  const std::string keyName = name ? *name : keyNameOf(*keyPath);
  if (!isValidKeyName(keyName)) {
    return usageFailure("key name \"" + keyName + "\" is not 1 to 64 of A-Z a-z 0-9 . _ - (use --name)", signUsage());
  }

  std::string keyText;
  const SmallFileRead keyRead = readSmallFile(utf8Path(*keyPath), kMaxKeyFileSize, keyText);
  // Only a missing or unreadable file is an I/O failure; any other result that is not kRead falls
  // through to the "not a key" failure below.
  if (keyRead == SmallFileRead::kMissing || keyRead == SmallFileRead::kUnreadable) {
    return failure(kExitUsageOrIo, "cannot read " + *keyPath);
  }
  const std::optional<Ed25519Seed> seed =
      keyRead == SmallFileRead::kRead ? readPrivateKeyPem(keyText) : std::nullopt;
  if (!seed) return failure(kExitTrustedKeysUnusable, *keyPath + ": not an unencrypted Ed25519 private key (PEM)");

  // Only a package that loads is worth a signature.
  MubtoolResult r;
  // On failure loadPackageFile leaves its exit code and message in r, which is returned unchanged.
  const std::optional<PackageFile> package = loadPackageFile(*packagePath, r);
  if (!package) return r;
  // The signature covers the digest of the whole package file and carries the key name, whether
  // that name came from --name or from the file.
  const std::optional<std::string> signature = signPackage(*seed, keyName, package->fileSha512);
  if (!signature) return failure(kExitUsageOrIo, "signing failed");
  const std::string signaturePath = *packagePath + kSignatureFileSuffix;
  if (!writeFileBytes(signaturePath, toBytes(*signature))) return failure(kExitUsageOrIo, "cannot write " + signaturePath);
  r.exitCode = kExitSuccess;
  r.out = "signed as " + keyName + ": " + signaturePath + "\n";
  return r;
}

MubtoolResult verifyCommand(const std::vector<std::string>& givenArgs) {
  std::vector<std::string> args = givenArgs;
  std::optional<std::string> trustedKeys;
  std::string error;
  // Works on a copy because takeTrustedKeysOption removes its option from the argument list,
  // leaving exactly the command name and the package.
  if (!takeTrustedKeysOption(args, trustedKeys, error)) return usageFailure(error, verifyUsage());
  if (args.size() != 2) return usageFailure("verify takes one package", verifyUsage());
  const std::string& packagePath = args[1];

  Bytes bytes;
  const BoundedRead read = readFileBytesWithin(packagePath, kMaxPackageFileSize, bytes);
  if (read == BoundedRead::kTooLarge) return failure(kExitIllegalOrDamaged, packagePath + ": larger than a package can be");
  if (read != BoundedRead::kRead) return failure(kExitUsageOrIo, "cannot read " + packagePath);
  const Sha512Digest digest = sha512(bytes.data(), bytes.size());
  // Swapping with an empty vector frees the package bytes before the trust checks, which need only
  // the digest.
  Bytes().swap(bytes);

  const TrustJudgement judgement = judgeTrust(packagePath, digest, trustedKeys);
  const TrustVerdict& verdict = judgement.verdict;
  if (verdict.outcome == TrustOutcome::kTrusted) {
    MubtoolResult r;
    r.exitCode = kExitSuccess;
    r.out = "signed by " + verdict.signer + "\n";
    return r;
  }
  // Any other verdict, such as an untrusted signer or a bad signature, fails with the exit code
  // that trustExitCode maps it to.
  if (verdict.outcome != TrustOutcome::kNotEnforced) {
    return failure(trustExitCode(verdict), packagePath + ": " + verdict.why);
  }
  // No keys to judge by: say what the signature is on its own.
  const DetachedSignature signature = readDetachedSignature(utf8Path(packagePath));
  if (!signature.present) return failure(kExitUnsigned, packagePath + ": the package is not signed");
  if (!signature.text) return failure(kExitSignatureInvalid, packagePath + ": the signature file cannot be read or is too long");
  const SignatureCheck check = checkSignature(*signature.text, digest);
  if (!check.valid) return failure(kExitSignatureInvalid, packagePath + ": " + check.why);
  const std::u8string folder = judgement.folder.u8string();
  // A failure exit that still fills `out`, so the signer's name is reported alongside the warning.
  MubtoolResult r = failure(kExitNoTrustedKeys, "no trusted keys in " + std::string(folder.begin(), folder.end()) +
                                                    ": the signature holds for its own key only");
  r.out = "signed as " + check.file->keyName + " (not a trusted key)\n";
  return r;
}

}  // namespace veltrin::mubtool
