/*
 * Converts text between UTF-8 and GBK with iconv and writes UTF-8 to the standard streams as raw
 * bytes. Both conversions go through convert: strict toward GBK, so a command-line text with no
 * GBK form is refused, and lossy back from it, so bad package bytes become U+FFFD. Arguments pass
 * through unchanged, taken as UTF-8 already.
 */
#include <errno.h>
#include <iconv.h>

#include <cstdio>

#include "tools/console_text.h"

namespace veltrin::mubtool {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Converts with iconv. With `lossy`, an invalid or incomplete input sequence
// becomes U+FFFD and its first byte is skipped; otherwise it fails.
bool convert(const char* to, const char* from, const std::string& in, std::string& out, bool lossy) {
  // An unknown encoding name makes iconv_open fail, and the output is then left untouched.
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  char buffer[4096];
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  bool ok = true;
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof(buffer);
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    // Whatever was converted before a stop is kept. On E2BIG the loop only empties the buffer and
    // goes on.
    out.append(buffer, sizeof(buffer) - dstLeft);
    if (rc != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    if (!lossy) {
      ok = false;
      break;
    }
    out += kReplacement;
    // Skipping one byte and resetting the shift state lets conversion resume after the bad
    // sequence.
    ++src;
    --srcLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return ok;
}

}  // namespace

std::vector<std::string> commandLineUtf8(int argc, char** argv) {
  std::vector<std::string> args;
  for (int n = 1; n < argc; ++n) args.emplace_back(argv[n]);
  return args;
}

bool utf8ToGbk(const std::string& utf8, std::string& gbk) { return convert("GBK", "UTF-8", utf8, gbk, false); }

std::string gbkToUtf8(const std::string& gbk) {
  std::string utf8;
  convert("UTF-8", "GBK", gbk, utf8, true);
  return utf8;
}

void writeOut(const std::string& utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
}

void writeErr(const std::string& utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

}  // namespace veltrin::mubtool
