#pragma once
// Base64 (RFC 4648, standard alphabet, with padding) for the signature file and PEM keys.
#include <optional>
#include <string>
#include <string_view>

#include "core/bytes.h"

namespace veltrin {

std::string base64Encode(const uint8_t* data, size_t size);

// Strict: no blanks or line breaks, padding required, unused bits zero.
// Anything else gives nothing.
std::optional<Bytes> base64Decode(std::string_view text);

}  // namespace veltrin
