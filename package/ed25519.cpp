/*
 * Wraps libgcrypt for SHA-512, hex SHA-256 and Ed25519 key derivation, signing and verifying. Each
 * entry point first runs the one-time library set-up. It then builds the S-expressions libgcrypt
 * works on, each held by a Sexp so it is released on every return. Signing derives the public key
 * first, because the signing key expression carries both halves.
 */
#include "package/ed25519.h"

#include <gcrypt.h>

#include <cstring>
#include <mutex>

namespace veltrin {
namespace {

void initialiseLibrary() {
  static std::once_flag once;
  // call_once runs the set-up once per process, even when several threads hash or verify at the
  // same time.
  std::call_once(once, [] {
    // The version check with no minimum initialises libgcrypt, and it has to come before the
    // control calls.
    gcry_check_version(nullptr);
    // Keys here are public ones, or a signer's key that it already holds in plain memory.
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  });
}

// Owns an S-expression for the length of a call.
struct Sexp {
  gcry_sexp_t value = nullptr;
  Sexp() = default;
  Sexp(const Sexp&) = delete;
  Sexp& operator=(const Sexp&) = delete;
  ~Sexp() { gcry_sexp_release(value); }
};

// Each message goes in as one %b atom whose length is cast to int. Both callers first cap it at
// kMaxSignedMessageSize.
bool buildData(Sexp& data, std::string_view message) {
  return gcry_sexp_build(&data.value, nullptr, "(data(flags eddsa)(hash-algo sha512)(value %b))",
                         static_cast<int>(message.size()), message.data()) == 0;
}

// A signature part ("r" or "s") as the 32 bytes of its encoding.
bool signaturePart(gcry_sexp_t signature, const char* name, uint8_t* out) {
  Sexp part;
  part.value = gcry_sexp_find_token(signature, name, 0);
  if (part.value == nullptr) return false;
  size_t size = 0;
  // Item 1 of the sub-list "(r ...)" or "(s ...)" is its value. Any length other than 32 is
  // refused rather than padded.
  const char* bytes = gcry_sexp_nth_data(part.value, 1, &size);
  if (bytes == nullptr || size != 32) return false;
  std::memcpy(out, bytes, 32);
  return true;
}

}  // namespace

Sha512Digest sha512(const uint8_t* data, size_t size) {
  initialiseLibrary();
  Sha512Digest digest{};
  gcry_md_hash_buffer(GCRY_MD_SHA512, digest.data(), data, size);
  return digest;
}

std::string sha256Hex(const uint8_t* data, size_t size) {
  initialiseLibrary();
  uint8_t digest[32];
  gcry_md_hash_buffer(GCRY_MD_SHA256, digest, data, size);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t b : digest) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  return hex;
}

std::optional<Ed25519PublicKey> ed25519PublicKeyOf(const Ed25519Seed& seed) {
  initialiseLibrary();
  Sexp key;
  if (gcry_sexp_build(&key.value, nullptr, "(private-key(ecc(curve Ed25519)(flags eddsa)(d %b)))",
                      static_cast<int>(seed.size()), seed.data()) != 0) {
    return std::nullopt;
  }
  gcry_ctx_t context = nullptr;
  // The context derives the public point from the secret d alone. Failing here returns before
  // anything needs releasing.
  if (gcry_mpi_ec_new(&context, key.value, nullptr) != 0) return std::nullopt;
  std::optional<Ed25519PublicKey> result;
  gcry_mpi_t point = gcry_mpi_ec_get_mpi("q@eddsa", context, 1);
  unsigned int bits = 0;
  const void* bytes = point != nullptr ? gcry_mpi_get_opaque(point, &bits) : nullptr;
  // The point is asked for in its EdDSA encoding, so a 32-byte key shows as 256 bits. Any other
  // size leaves the result empty.
  if (bytes != nullptr && bits == 256) {
    result.emplace();
    std::memcpy(result->data(), bytes, result->size());
  }
  // The point was requested with copy set, so it is released here together with the context,
  // whether or not a key was copied out.
  gcry_mpi_release(point);
  gcry_ctx_release(context);
  return result;
}

std::optional<Ed25519Signature> ed25519Sign(const Ed25519Seed& seed, std::string_view message) {
  if (message.size() > kMaxSignedMessageSize) return std::nullopt;
  const std::optional<Ed25519PublicKey> publicKey = ed25519PublicKeyOf(seed);
  if (!publicKey) return std::nullopt;
  Sexp key, data, signature;
  if (gcry_sexp_build(&key.value, nullptr, "(private-key(ecc(curve Ed25519)(flags eddsa)(q %b)(d %b)))",
                      static_cast<int>(publicKey->size()), publicKey->data(), static_cast<int>(seed.size()),
                      seed.data()) != 0 ||
      !buildData(data, message) || gcry_pk_sign(&signature.value, data.value, key.value) != 0) {
    return std::nullopt;
  }
  Ed25519Signature out{};
  // r fills bytes 0-31 and s fills bytes 32-63. ed25519Verify splits the signature at the same
  // place when it rebuilds the sig-val.
  if (!signaturePart(signature.value, "r", out.data()) || !signaturePart(signature.value, "s", out.data() + 32)) {
    return std::nullopt;
  }
  return out;
}

bool ed25519Verify(const Ed25519PublicKey& key, std::string_view message, const Ed25519Signature& signature) {
  if (message.size() > kMaxSignedMessageSize) return false;
  initialiseLibrary();
  Sexp publicKey, data, signatureValue;
  return gcry_sexp_build(&publicKey.value, nullptr, "(public-key(ecc(curve Ed25519)(flags eddsa)(q %b)))",
                         static_cast<int>(key.size()), key.data()) == 0 &&
         buildData(data, message) &&
         gcry_sexp_build(&signatureValue.value, nullptr, "(sig-val(eddsa(r %b)(s %b)))", 32, signature.data(), 32,
                         signature.data() + 32) == 0 &&
         gcry_pk_verify(signatureValue.value, data.value, publicKey.value) == 0;
}

}  // namespace veltrin
