#pragma once
// JSON string literal of a UTF-8 text.
#include <string>

namespace veltrin::mubtool {

// Quoted and escaped: quote, backslash and every control character below 0x20.
std::string jsonString(const std::string& utf8);

}  // namespace veltrin::mubtool
