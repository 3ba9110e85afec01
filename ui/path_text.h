#pragma once
// A file-system path held as a byte text beside the program's GBK texts.
// A path that GBK can hold is its GBK bytes, so it reads, compares and is
// stored like any other text. A path that GBK cannot hold (a folder named
// Søren or 한국) is kept whole as the marker byte 0x01 followed by its UTF-8;
// 0x01 can never start a Windows path nor a GBK text. Portable, so that the
// native tests check the rules; the conversions live in wide_path.h.
#include <string>

namespace veltrin::ui {

inline constexpr char kUnicodePathMarker = '\x01';

// True for a path that GBK cannot hold.
inline bool isUnicodePathText(const std::string& pathText) {
  return !pathText.empty() && pathText.front() == kUnicodePathMarker;
}

}  // namespace veltrin::ui
