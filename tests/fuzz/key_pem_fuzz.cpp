// PEM key files: nothing past the size bound is read, and a public key read
// prints back to a PEM that reads the same key.
#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "package/key_pem.h"

using namespace veltrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<Ed25519PublicKey> publicKey = readPublicKeyPem(text);
  const std::optional<Ed25519Seed> seed = readPrivateKeyPem(text);
  if (size > kMaxKeyFileSize) fuzz::require(!publicKey && !seed, "nothing past the size bound");
  if (publicKey) fuzz::require(readPublicKeyPem(publicKeyPem(*publicKey)) == publicKey, "public key round trip");
  if (seed) fuzz::require(ed25519PublicKeyOf(*seed).has_value(), "every seed has its public key");
  return 0;
}
