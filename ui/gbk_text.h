#pragma once
// Where the program's GBK texts meet the UTF-16 of the W API. Code page 936
// is named explicitly: the texts are GBK whatever the locale.
#include <string>
#include <string_view>

namespace veltrin::ui {

std::wstring gbkToWide(std::string_view gbk);
std::string wideToGbk(std::wstring_view wide);

}  // namespace veltrin::ui
