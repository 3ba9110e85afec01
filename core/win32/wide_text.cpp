/*
 * Converts between byte texts and UTF-16 in two passes: a first call with no buffer asks how many
 * units are needed, and a second fills a buffer of exactly that size. An empty input returns an
 * empty result at once, because a zero length would make the sizing call fail. Lenient failures
 * give an empty text and strict failures give nullopt.
 */
#include "core/win32/wide_text.h"

#include <windows.h>

namespace veltrin {

std::optional<std::wstring> toWide(std::string_view text, unsigned codePage, Conversion conversion) {
  if (text.empty()) return std::wstring();
  // With MB_ERR_INVALID_CHARS the sizing call fails on bytes that are not valid in the code page,
  // and the strict branch below turns that failure into nullopt.
  const DWORD flags = conversion == Conversion::Strict ? MB_ERR_INVALID_CHARS : 0;
  const int size = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
  if (needed <= 0) {
    if (conversion == Conversion::Strict) return std::nullopt;
    return std::wstring();
  }
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), needed);
  return wide;
}

std::optional<std::string> fromWide(std::wstring_view text, unsigned codePage, Conversion conversion) {
  if (text.empty()) return std::string();
  const bool strict = conversion == Conversion::Strict;
  // UTF-8 has a form for every character and takes neither the best-fit flag
  // nor the default-character report; it refuses lone surrogates when strict.
  const bool utf8 = codePage == kUtf8CodePage;
  const DWORD flags = !strict ? 0 : utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  // The default-character report is asked for only when strict and not UTF-8. The sizing call sets
  // usedDefault when a character had no exact form, and the check below rejects the text.
  BOOL* usedDefaultReport = strict && !utf8 ? &usedDefault : nullptr;
  const int size = static_cast<int>(text.size());
  const int needed = WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, nullptr, usedDefaultReport);
  if (needed <= 0 || usedDefault) {
    if (strict) return std::nullopt;
    return std::string();
  }
  std::string bytes(static_cast<size_t>(needed), '\0');
  // No report is passed here, since the sizing call already judged the text.
  WideCharToMultiByte(codePage, flags, text.data(), size, bytes.data(), needed, nullptr, nullptr);
  return bytes;
}

}  // namespace veltrin
