#pragma once
// Decoding of the "data=" value: two characters per image byte.
#include <string_view>

#include "core/bytes.h"

namespace veltrin {

// Letters "a"-"f" count as "A"-"F" except as the second byte of a two-byte
// character; any character other than "0"-"9" and "A"-"F" counts as 0
// (including letters above "F" and bytes of double-byte characters). A
// trailing odd character is ignored.
Bytes decodeHex(std::string_view text);

// Upper-case hexadecimal text of `bytes` (the writer's "data=" value).
std::string encodeHex(const Bytes& bytes);

}  // namespace veltrin
