#pragma once
// File-system paths between the W API (UTF-16) and path texts (path_text.h).
#include <string>
#include <string_view>

namespace veltrin::ui {

// The GBK bytes when every character has an exact GBK form; the marked
// UTF-8 otherwise.
std::string pathText(std::wstring_view path);
// The path that pathText() was made from; a path text that is neither
// (marked text that is not UTF-8) gives the empty path.
std::wstring widePath(std::string_view pathText);

}  // namespace veltrin::ui
