#pragma once
// The open-package command (button 1022, menu 10002).
#include <filesystem>
#include <functional>
#include <string>

#include "core/program_state.h"

namespace veltrin {

// Where the window finds its trust policy: the trusted-keys folder beside the
// program, read again at every load, and each package's .sig beside it.
struct PackageTrustPolicy {
  std::filesystem::path keysFolder;
  // A package path as the host names it, as a file-system path.
  std::function<std::filesystem::path(const std::string&)> fileSystemPath;
};

// Without a policy, or when its folder holds no key, every package that
// loads is used. With one, a package needs a valid signature by a trusted key.
void openPackage(Session& session, const PackageTrustPolicy* trust = nullptr);

}  // namespace veltrin
