/*
 * Applies the RC4 key stream to a buffer by XOR, so the same call both enciphers and deciphers.
 */
#include "package/rc4.h"

namespace veltrin {

void rc4InPlace(uint8_t* data, size_t size, const std::string& key) {
  uint8_t s[256];
  for (int n = 0; n < 256; ++n) s[n] = static_cast<uint8_t>(n);
  // With an empty key, the key-scheduling pass is skipped and the state stays the identity
  // permutation; this also avoids a modulo by zero.
  if (!key.empty()) {
    uint8_t j = 0;
    for (size_t n = 0; n < 256; ++n) {
      j = static_cast<uint8_t>(j + s[n] + static_cast<uint8_t>(key[n % key.size()]));
      const uint8_t t = s[n];
      s[n] = s[j];
      s[j] = t;
    }
  }
  // uint8_t indices wrap at 256 for free.
  uint8_t i = 0;
  uint8_t j = 0;
  for (size_t k = 0; k < size; ++k) {
    i = static_cast<uint8_t>(i + 1);
    const uint8_t si = s[i];
    j = static_cast<uint8_t>(j + si);
    const uint8_t sj = s[j];
    s[i] = sj;
    s[j] = si;
    // The key-stream byte is the state entry at (s[i] + s[j]) mod 256, taken after the swap.
    data[k] ^= s[static_cast<uint8_t>(si + sj)];
  }
}

Bytes rc4(const Bytes& data, const std::string& key) {
  Bytes out = data;
  rc4InPlace(out.data(), out.size(), key);
  return out;
}

}  // namespace veltrin
