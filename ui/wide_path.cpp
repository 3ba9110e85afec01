#include "ui/wide_path.h"

#include <windows.h>

#include <optional>

#include "ui/gbk_text.h"
#include "ui/path_text.h"

namespace veltrin::ui {

namespace {

constexpr unsigned kUtf8CodePage = 65001;

// The GBK bytes of `path`, or nothing when a character has no exact GBK
// form (no best-fit letters: "ø" must not quietly become "o").
std::optional<std::string> exactGbk(std::wstring_view path) {
  const int size = static_cast<int>(path.size());
  BOOL usedDefault = FALSE;
  const int needed = WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, path.data(), size, nullptr, 0, nullptr,
                                         &usedDefault);
  if (needed <= 0 || usedDefault) return std::nullopt;
  std::string gbk(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(kGbkCodePage, WC_NO_BEST_FIT_CHARS, path.data(), size, gbk.data(), needed, nullptr, nullptr);
  if (gbkToWide(gbk) != path) return std::nullopt;
  return gbk;
}

}  // namespace

std::string pathText(std::wstring_view path) {
  if (path.empty()) return {};
  if (auto gbk = exactGbk(path)) return *gbk;
  const int size = static_cast<int>(path.size());
  const int needed = WideCharToMultiByte(kUtf8CodePage, 0, path.data(), size, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string text(1 + static_cast<size_t>(needed), kUnicodePathMarker);
  WideCharToMultiByte(kUtf8CodePage, 0, path.data(), size, text.data() + 1, needed, nullptr, nullptr);
  return text;
}

std::wstring widePath(std::string_view text) {
  if (text.empty() || text.front() != kUnicodePathMarker) return gbkToWide(text);
  text.remove_prefix(1);
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(kUtf8CodePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  MultiByteToWideChar(kUtf8CodePage, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), needed);
  return wide;
}

}  // namespace veltrin::ui
