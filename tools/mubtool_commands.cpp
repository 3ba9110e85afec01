#include "tools/mubtool_commands.h"

#include <optional>

#include "package/package_format.h"
#include "package/package_key.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "tools/console_text.h"
#include "tools/file_bytes.h"
#include "tools/package_summary.h"

namespace veltrin {
namespace {

constexpr char kUsage[] =
    "usage: mubtool pack --id TEXT --hw TEXT --sw TEXT --image FILE -o OUT.mub\n"
    "       mubtool inspect [--json] FILE\n"
    "       mubtool ports | identify | upgrade ...  (mubtool upgrade --help)\n";

MubtoolResult fail(int code, const std::string& reason) {
  MubtoolResult r;
  r.exitCode = code;
  r.err = "mubtool: " + reason + "\n";
  return r;
}

MubtoolResult usage(const std::string& reason) {
  MubtoolResult r = fail(kExitUsageOrIo, reason);
  r.err += kUsage;
  return r;
}

std::string packageKey() {
  std::string companyCode;
  return setUpPackageKey(companyCode);
}

struct PackArgs {
  std::optional<std::string> id, hw, sw, image, out;
};

MubtoolResult pack(const std::vector<std::string>& args) {
  PackArgs a;
  for (size_t n = 1; n < args.size(); n += 2) {
    if (n + 1 >= args.size()) return usage("missing value after " + args[n]);
    const std::string& value = args[n + 1];
    if (args[n] == "--id") a.id = value;
    else if (args[n] == "--hw") a.hw = value;
    else if (args[n] == "--sw") a.sw = value;
    else if (args[n] == "--image") a.image = value;
    else if (args[n] == "-o") a.out = value;
    else return usage("unknown option " + args[n]);
  }
  if (!a.id || !a.hw || !a.sw || !a.image || !a.out) return usage("pack needs --id, --hw, --sw, --image and -o");

  std::string texts[3];
  const std::string* inputs[3] = {&*a.id, &*a.hw, &*a.sw};
  const char* names[3] = {"--id", "--hw", "--sw"};
  for (int n = 0; n < 3; ++n) {
    if (!utf8ToGbk(*inputs[n], texts[n])) return fail(kExitUsageOrIo, std::string(names[n]) + " has a character with no GBK form");
    if (texts[n].empty()) return fail(kExitUsageOrIo, std::string(names[n]) + " is empty");
    if (texts[n].size() > kIdentityTextLimit) {
      return fail(kExitUsageOrIo, std::string(names[n]) + " is longer than 128 GBK bytes");
    }
  }
  Bytes image;
  if (!readFileBytes(*a.image, image)) return fail(kExitUsageOrIo, "cannot read " + *a.image);
  if (image.empty()) return fail(kExitUsageOrIo, *a.image + " is empty");

  const std::string key = packageKey();
  const Bytes file = writePackage(packageFields(texts[0], texts[1], texts[2], image), key);
  // Read it back: a text holding a line break or another field's key would
  // not come out as it went in.
  const LoadResult check = loadPackage(file, key);
  if (check.outcome != LoadOutcome::kLoaded || check.record.programNumber != texts[0] ||
      check.record.hardwareVersion != texts[1] || check.record.softwareVersion != texts[2] ||
      check.record.image != image) {
    return fail(kExitUsageOrIo, "the texts do not survive as package fields (line break or field key inside?)");
  }
  if (!writeFileBytes(*a.out, file)) return fail(kExitUsageOrIo, "cannot write " + *a.out);
  MubtoolResult r;
  r.exitCode = kExitValidPackage;
  return r;
}

MubtoolResult inspect(const std::vector<std::string>& args) {
  bool json = false;
  std::optional<std::string> path;
  for (size_t n = 1; n < args.size(); ++n) {
    if (args[n] == "--json") json = true;
    else if (path) return usage("inspect takes one file");
    else path = args[n];
  }
  if (!path) return usage("inspect needs a file");
  Bytes data;
  if (!readFileBytes(*path, data)) return fail(kExitUsageOrIo, "cannot read " + *path);
  const LoadResult loaded = loadPackage(data, packageKey());
  if (loaded.outcome == LoadOutcome::kIllegalOrDamaged) {
    return fail(kExitIllegalOrDamaged, *path + ": illegal or damaged package (unpack or seal test failed)");
  }
  if (loaded.outcome == LoadOutcome::kFormatError) {
    return fail(kExitFormatError, *path + ": format error (a field or the image is missing or empty)");
  }
  const PackageSummary summary = summarize(loaded.record);
  MubtoolResult r;
  r.exitCode = kExitValidPackage;
  r.out = json ? summaryJson(summary) : summaryText(summary);
  return r;
}

}  // namespace

MubtoolResult runMubtool(const std::vector<std::string>& args) {
  if (args.empty()) return usage("no command");
  if (args[0] == "pack") return pack(args);
  if (args[0] == "inspect") return inspect(args);
  return usage("unknown command " + args[0]);
}

}  // namespace veltrin
