#pragma once
// The trust policy as mubtool applies it: where the trusted keys are, what a
// refused package prints and the exit code it gives. `upgrade`, `check` and
// `verify` decide through refuseUntrustedPackage or judgeTrust alone.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "package/ed25519.h"
#include "package/package_trust.h"
#include "tools/command.h"

namespace veltrin::mubtool {

inline constexpr char kTrustedKeysOption[] = "--trusted-keys";

// Takes "--trusted-keys DIR" out of `args` (so the rest parses as before).
// False, with `error`, when DIR is missing or the option is given twice.
bool takeTrustedKeysOption(std::vector<std::string>& args, std::optional<std::string>& folder, std::string& error);

// DIR when given, else trusted-keys/ beside the executable.
std::filesystem::path trustedKeysFolder(const std::optional<std::string>& option);

// A UTF-8 path from the command line as a file-system path.
std::filesystem::path utf8Path(const std::string& path);

struct TrustJudgement {
  TrustVerdict verdict;
  std::filesystem::path folder;
};

TrustJudgement judgeTrust(const std::string& packagePath, const Sha512Digest& packageDigest,
                          const std::optional<std::string>& folderOption);

// The exit code of a refused verdict (kExitSuccess when not refused).
int trustExitCode(const TrustVerdict& verdict);

// Before any port is touched: the failure to return when the package may not
// be used; otherwise nothing, and `signer` names the trusted key that signed
// it, or, when no keys are trusted, `notice` gets the one line that says
// packages are not verified.
std::optional<MubtoolResult> refuseUntrustedPackage(const std::string& packagePath, const Sha512Digest& packageDigest,
                                                    const std::optional<std::string>& folderOption,
                                                    std::string& notice, std::string& signer);

}  // namespace veltrin::mubtool
