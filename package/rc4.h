#pragma once
// RC4 with no key-stream bytes dropped. Enciphering and deciphering are the
// same operation; a fresh state is set up for every call.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/bytes.h"

namespace veltrin {

void rc4InPlace(uint8_t* data, size_t size, const std::string& key);
Bytes rc4(const Bytes& data, const std::string& key);

}  // namespace veltrin
