/*
 * Reads a .mub file whole and records the SHA-256 of its raw bytes. It then loads the package with
 * the package key. An outcome listed in kLoadFailures becomes the failure result, with that
 * entry's exit code and text prefixed by the path.
 */
#include "tools/package_file.h"

#include "package/package_key.h"
#include "package/package_reader.h"
#include "tools/file_bytes.h"
#include "tools/load_failure_texts.h"
#include "tools/sha256.h"

namespace veltrin::mubtool {

std::optional<PackageFile> loadPackageFile(const std::string& path, MubtoolResult& failed) {
  Bytes data;
  if (!readFileBytes(path, data)) {
    failed = failure(kExitUsageOrIo, fileFailure("read", path));
    return std::nullopt;
  }
  PackageFile file;
  // The digest must be taken here, because data is moved into loadPackage on the next line.
  file.fileSha256 = sha256Hex(data.data(), data.size());
  LoadResult loaded = loadPackage(std::move(data), packageKey());
  // An outcome that matches no entry of the table is treated as a loaded package.
  for (const LoadFailure& f : kLoadFailures) {
    if (loaded.outcome == f.outcome) {
      failed = failure(f.exitCode, path + ": " + f.text);
      return std::nullopt;
    }
  }
  file.record = std::move(loaded.record);
  file.record.filePath = path;
  return file;
}

}  // namespace veltrin::mubtool
