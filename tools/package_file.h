#pragma once
// A .mub file read and loaded for inspect and upgrade.
#include <optional>
#include <string>

#include "core/program_state.h"
#include "package/ed25519.h"
#include "tools/command.h"

namespace veltrin::mubtool {

struct PackageFile {
  PackageRecord record;    // filePath set to the path given
  std::string fileSha256;  // of the .mub file itself
  Sha512Digest fileSha512{};  // of the .mub file itself, as its signature names it
};

// The loaded package, or the failure to report (unreadable file, illegal or
// damaged, format error) in `failed`.
std::optional<PackageFile> loadPackageFile(const std::string& path, MubtoolResult& failed);

}  // namespace veltrin::mubtool
