/*
 * Applies the trust policy for mubtool's commands. takeTrustedKeysOption strips the trusted-keys
 * option before a command parses its arguments. judgeTrust reads the trusted keys from the folder
 * that trustedKeysFolder picks, reads the package's detached signature, and judges both against
 * the package digest. refuseUntrustedPackage turns that verdict into either a failure carrying
 * trustExitCode's code, or a notice or signer name for the caller.
 */
#include "tools/package_trust.h"

#include "tools/executable_folder.h"

namespace veltrin::mubtool {
namespace {

// u8string holds char8_t, so its bytes are copied into a std::string for use in messages.
std::string displayPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

bool takeTrustedKeysOption(std::vector<std::string>& args, std::optional<std::string>& folder, std::string& error) {
  const std::string withValue = std::string(kTrustedKeysOption) + "=";
  // n starts at 1 to skip the command name. n advances only when nothing was erased, because an
  // erase shifts the next argument into position n.
  for (size_t n = 1; n < args.size();) {
    // An option after "--" stays in args and reaches the command as an operand.
    if (args[n] == "--") break;  // what follows is operands, not options
    // Matches the prefix "--trusted-keys=". An empty value after "=" still counts as given, so a
    // second occurrence is reported as a repeat.
    if (args[n].rfind(withValue, 0) == 0) {
      if (folder) {
        error = std::string(kTrustedKeysOption) + " given twice";
        return false;
      }
      folder = args[n].substr(withValue.size());
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(n));
      continue;
    }
    if (args[n] != kTrustedKeysOption) {
      ++n;
      continue;
    }
    // In the separate form, the next argument is always taken as DIR, even if it is "--".
    if (n + 1 >= args.size()) {
      error = std::string("missing value after ") + kTrustedKeysOption;
      return false;
    }
    if (folder) {
      error = std::string(kTrustedKeysOption) + " given twice";
      return false;
    }
    folder = args[n + 1];
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(n), args.begin() + static_cast<std::ptrdiff_t>(n + 2));
  }
  return true;
}

// The bytes are rebuilt as char8_t so the path reads them as UTF-8 whatever the locale.
std::filesystem::path utf8Path(const std::string& path) { return std::filesystem::path(std::u8string(path.begin(), path.end())); }

std::filesystem::path trustedKeysFolder(const std::optional<std::string>& option) {
  if (option) return utf8Path(*option);
  // Without the executable's own folder there is no policy to find: a folder
  // name that cannot exist keeps "not verified" honest.
  const std::optional<std::filesystem::path> folder = executableFolder();
  return folder ? *folder / kTrustedKeysFolderName : std::filesystem::path(kTrustedKeysFolderName);
}

TrustJudgement judgeTrust(const std::string& packagePath, const Sha512Digest& packageDigest,
                          const std::optional<std::string>& folderOption) {
  TrustJudgement judgement;
  judgement.folder = trustedKeysFolder(folderOption);
  judgement.verdict =
      judgePackage(readTrustedKeys(judgement.folder), readDetachedSignature(utf8Path(packagePath)), packageDigest);
  return judgement;
}

// kNotEnforced and kTrusted fall out of the switch to kExitSuccess, as does any outcome not
// listed.
int trustExitCode(const TrustVerdict& verdict) {
  switch (verdict.outcome) {
    case TrustOutcome::kUnsigned: return kExitUnsigned;
    case TrustOutcome::kInvalid: return kExitSignatureInvalid;
    case TrustOutcome::kKeysUnusable: return kExitTrustedKeysUnusable;
    case TrustOutcome::kNotEnforced:
    case TrustOutcome::kTrusted: break;
  }
  return kExitSuccess;
}

std::optional<MubtoolResult> refuseUntrustedPackage(const std::string& packagePath, const Sha512Digest& packageDigest,
                                                    const std::optional<std::string>& folderOption,
                                                    std::string& notice, std::string& signer) {
  const TrustJudgement judgement = judgeTrust(packagePath, packageDigest, folderOption);
  const TrustVerdict& verdict = judgement.verdict;
  // This is checked before refused(). With no trusted keys, only notice is set and signer is left
  // as it was.
  if (verdict.outcome == TrustOutcome::kNotEnforced) {
    notice = "mubtool: no trusted keys in " + displayPath(judgement.folder) + ": packages are not verified\n";
    return std::nullopt;
  }
  if (!refused(verdict)) {
    signer = verdict.signer;
    return std::nullopt;
  }
  // Unusable keys name the folder in the message; every other refusal names the package path.
  if (verdict.outcome == TrustOutcome::kKeysUnusable) {
    return failure(trustExitCode(verdict), displayPath(judgement.folder) + ": " + verdict.why);
  }
  return failure(trustExitCode(verdict), packagePath + ": refused: " + verdict.why);
}

}  // namespace veltrin::mubtool
