#include "ui/wide_path.h"

#include <optional>

#include "core/win32/wide_text.h"
#include "ui/gbk_text.h"
#include "ui/path_text.h"

namespace veltrin::ui {

namespace {

// The GBK bytes of `path`, or nothing when a character has no exact GBK
// form (no best-fit letters: "ø" must not quietly become "o").
std::optional<std::string> exactGbk(std::wstring_view path) {
  auto gbk = fromWide(path, kGbkCodePage, Conversion::Strict);
  if (!gbk || gbkToWide(*gbk) != path) return std::nullopt;
  return gbk;
}

}  // namespace

std::string pathText(std::wstring_view path) {
  if (path.empty()) return {};
  if (auto gbk = exactGbk(path)) return *gbk;
  const std::string utf8 = *fromWide(path, kUtf8CodePage);
  if (utf8.empty()) return {};
  return kUnicodePathMarker + utf8;
}

std::wstring widePath(std::string_view text) {
  if (text.empty() || text.front() != kUnicodePathMarker) return gbkToWide(text);
  text.remove_prefix(1);
  if (text.empty()) return {};
  return toWide(text, kUtf8CodePage, Conversion::Strict).value_or(std::wstring());
}

}  // namespace veltrin::ui
