#pragma once
// Conversions between the program's byte texts (GBK, UTF-8) and the UTF-16 of
// the Win32 W calls: the one place that calls MultiByteToWideChar and
// WideCharToMultiByte.
#include <optional>
#include <string>
#include <string_view>

namespace veltrin {

inline constexpr unsigned kGbkCodePage = 936;
inline constexpr unsigned kUtf8CodePage = 65001;

// Lenient: what the code page has no form for becomes the system's default
// character, and the result is never nullopt. Strict: bytes that are not
// valid in the code page, or characters it has no exact form for (no
// best-fit look-alikes), give nullopt.
enum class Conversion { Lenient, Strict };

std::optional<std::wstring> toWide(std::string_view text, unsigned codePage,
                                   Conversion conversion = Conversion::Lenient);
std::optional<std::string> fromWide(std::wstring_view text, unsigned codePage,
                                    Conversion conversion = Conversion::Lenient);

}  // namespace veltrin
