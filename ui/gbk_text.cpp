/*
 * Both conversions go through code page 936 and dereference the conversion's result directly.
 */
#include "ui/gbk_text.h"

#include "core/win32/wide_text.h"

namespace veltrin::ui {

std::wstring gbkToWide(std::string_view gbk) { return *toWide(gbk, kGbkCodePage); }

std::string wideToGbk(std::wstring_view wide) { return *fromWide(wide, kGbkCodePage); }

}  // namespace veltrin::ui
