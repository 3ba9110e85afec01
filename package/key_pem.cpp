/*
 * Reads Ed25519 keys out of PEM text and writes a public key back as PEM. Reading finds the
 * labelled block, joins its lines and decodes them with the strict Base64 decoder. It accepts the
 * DER only if it is the fixed header followed by exactly 32 key bytes. Writing puts the same
 * header before the key.
 */
#include "package/key_pem.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "package/base64.h"

namespace veltrin {
namespace {

// DER of the two structures up to the key bytes, for Ed25519 (OID 1.3.101.112).
constexpr uint8_t kPublicKeyInfoHead[] = {0x30, 0x2a, 0x30, 0x05, 0x06, 0x03, 0x2b, 0x65, 0x70, 0x03, 0x21, 0x00};
constexpr uint8_t kPrivateKeyInfoHead[] = {0x30, 0x2e, 0x02, 0x01, 0x00, 0x30, 0x05, 0x06,
                                           0x03, 0x2b, 0x65, 0x70, 0x04, 0x22, 0x04, 0x20};
constexpr size_t kKeySize = 32;

constexpr char kPublicLabel[] = "PUBLIC KEY";
constexpr char kPrivateLabel[] = "PRIVATE KEY";

std::string_view trimLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The DER bytes of the block "-----BEGIN label-----" .. "-----END label-----".
std::optional<Bytes> pemBlock(std::string_view text, std::string_view label) {
  if (text.size() > kMaxKeyFileSize) return std::nullopt;
  const std::string begin = "-----BEGIN " + std::string(label) + "-----";
  const std::string end = "-----END " + std::string(label) + "-----";
  std::string base64;
  bool inside = false;
  bool closed = false;
  size_t start = 0;
  // Lines before the first exact BEGIN line are skipped, and lines up to END are joined unchanged.
  // The loop stops at END, so later text is never looked at. A line with a blank makes the strict
  // decoder refuse the whole block.
  while (start < text.size() && !closed) {
    size_t stop = text.find('\n', start);
    if (stop == std::string_view::npos) stop = text.size();
    const std::string_view line = trimLineEnd(text.substr(start, stop - start));
    start = stop + 1;
    if (!inside) {
      inside = line == begin;
    } else if (line == end) {
      closed = true;
    } else {
      base64.append(line);
    }
  }
  if (!closed) return std::nullopt;
  return base64Decode(base64);
}

template <size_t HeadSize>
std::optional<std::array<uint8_t, kKeySize>> keyAfter(const std::optional<Bytes>& der, const uint8_t (&head)[HeadSize]) {
  // The size check pins the structure: a public key is 12 + 32 = 44 bytes and a private one 16 +
  // 32 = 48. A PKCS#8 carrying extra fields is therefore refused.
  if (!der || der->size() != HeadSize + kKeySize || !std::equal(head, head + HeadSize, der->begin())) {
    return std::nullopt;
  }
  std::array<uint8_t, kKeySize> key{};
  std::memcpy(key.data(), der->data() + HeadSize, kKeySize);
  return key;
}

}  // namespace

std::optional<Ed25519PublicKey> readPublicKeyPem(std::string_view text) {
  return keyAfter(pemBlock(text, kPublicLabel), kPublicKeyInfoHead);
}

std::optional<Ed25519Seed> readPrivateKeyPem(std::string_view text) {
  return keyAfter(pemBlock(text, kPrivateLabel), kPrivateKeyInfoHead);
}

std::string publicKeyPem(const Ed25519PublicKey& key) {
  Bytes der(std::begin(kPublicKeyInfoHead), std::end(kPublicKeyInfoHead));
  der.insert(der.end(), key.begin(), key.end());
  // The 44 DER bytes encode to 60 Base64 characters, written as a single line.
  return "-----BEGIN " + std::string(kPublicLabel) + "-----\n" + base64Encode(der.data(), der.size()) +
         "\n-----END " + std::string(kPublicLabel) + "-----\n";
}

}  // namespace veltrin
