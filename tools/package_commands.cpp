/*
 * Implements pack and inspect. pack parses its options, converts the three identity texts from
 * UTF-8 to GBK and checks them, then reads the image and checks its size. It writes the package
 * with the package key and loads it back, so the output file is written only when every field
 * comes back unchanged. inspect loads a package through loadPackageFile and prints its summary as
 * text or as JSON.
 */
#include "tools/package_commands.h"

#include <optional>

#include "package/package_format.h"
#include "package/package_key.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "tools/command_texts.h"
#include "tools/console_text.h"
#include "tools/file_bytes.h"
#include "tools/package_file.h"
#include "tools/package_summary.h"

namespace veltrin::mubtool {
namespace {

struct PackArgs {
  std::optional<std::string> id, hw, sw, image, out;
};

}  // namespace

std::string packUsage() { return command_texts::kPackUsage; }
std::string inspectUsage() { return command_texts::kInspectUsage; }

MubtoolResult packCommand(const std::vector<std::string>& args) {
  PackArgs a;
  // Each option takes its value inline, as splitOption separates it, or else from the next
  // argument, which is then consumed. A repeated option keeps its last value.
  for (size_t n = 1; n < args.size(); ++n) {
    const auto [name, inlineValue] = splitOption(args[n]);
    if (!inlineValue && n + 1 >= args.size()) return usageFailure("missing value after " + name, packUsage());
    const std::string value = inlineValue ? *inlineValue : args[++n];
    if (name == "--id") a.id = value;
    else if (name == "--hw") a.hw = value;
    else if (name == "--sw") a.sw = value;
    else if (name == "--image") a.image = value;
    else if (name == "-o" || name == "--output") a.out = value;
    else return usageFailure("unknown option " + name, packUsage());
  }
  if (!a.id || !a.hw || !a.sw || !a.image || !a.out)
    return usageFailure("pack needs --id, --hw, --sw, --image and -o", packUsage());

  // Index by index, texts, inputs and names go in the order id, hw, sw; texts[0..2] later become
  // the program number, hardware version and software version.
  std::string texts[3];
  const std::string* inputs[3] = {&*a.id, &*a.hw, &*a.sw};
  const char* names[3] = {"--id", "--hw", "--sw"};
  for (int n = 0; n < 3; ++n) {
    if (!utf8ToGbk(*inputs[n], texts[n])) return failure(kExitUsageOrIo, std::string(names[n]) + " has a character with no GBK form");
    if (texts[n].empty()) return failure(kExitUsageOrIo, std::string(names[n]) + " is empty");
    // The limit applies to the GBK bytes after conversion, not to the UTF-8 input: a Chinese
    // character takes three bytes in UTF-8 but two in GBK.
    if (texts[n].size() > kIdentityTextLimit) {
      return failure(kExitUsageOrIo, std::string(names[n]) + " is longer than 128 GBK bytes");
    }
  }
  Bytes image;
  if (!readFileBytes(*a.image, image)) return failure(kExitUsageOrIo, fileFailure("read", *a.image));
  // A file that reads successfully but holds no bytes is still refused.
  if (image.empty()) return failure(kExitUsageOrIo, *a.image + " is empty");
  if (image.size() > kMaxImageSize) {
    return failure(kExitUsageOrIo, *a.image + " holds " + std::to_string(image.size()) +
                                       " bytes; a package takes an image of at most " +
                                       std::to_string(kMaxImageSize) + " bytes (32 MiB)");
  }

  const std::string key = packageKey();
  const Bytes file = writePackage(packageFields(texts[0], texts[1], texts[2], image), key);
  // Read it back: a text holding a line break or another field's key would
  // not come out as it went in.
  const LoadResult check = loadPackage(file, key);
  // All four fields are compared. Any outcome other than kLoaded, or any field that differs, means
  // nothing is written to the output path.
  if (check.outcome != LoadOutcome::kLoaded || check.record.programNumber != texts[0] ||
      check.record.hardwareVersion != texts[1] || check.record.softwareVersion != texts[2] ||
      check.record.image != image) {
    return failure(kExitUsageOrIo, "the texts do not survive as package fields (line break or field key inside?)");
  }
  // Success returns an empty out and err; the only result is the written file.
  if (!writeFileBytes(*a.out, file)) return failure(kExitUsageOrIo, fileFailure("write", *a.out));
  MubtoolResult r;
  r.exitCode = kExitSuccess;
  return r;
}

MubtoolResult inspectCommand(const std::vector<std::string>& args) {
  bool json = false;
  std::optional<std::string> path;
  bool optionsEnded = false;
  // "--" ends option parsing, so a file named "--json" can follow it. Every other argument, even
  // one starting with a dash, is taken as the file, and a second file is a usage failure.
  for (size_t n = 1; n < args.size(); ++n) {
    if (!optionsEnded && args[n] == "--") optionsEnded = true;
    else if (!optionsEnded && args[n] == "--json") json = true;
    else if (path) return usageFailure("inspect takes one file", inspectUsage());
    else path = args[n];
  }
  if (!path) return usageFailure("inspect needs a file", inspectUsage());
  MubtoolResult r;
  // When loadPackageFile returns nothing it has already filled r with the failure, so r is
  // returned unchanged.
  const std::optional<PackageFile> package = loadPackageFile(*path, r);
  if (!package) return r;
  const PackageSummary summary = summarize(package->record);
  r.exitCode = kExitSuccess;
  r.out = json ? summaryJson(summary) : summaryText(summary);
  return r;
}

}  // namespace veltrin::mubtool
