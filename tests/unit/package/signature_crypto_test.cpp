// Ed25519 through the library, the PEM key reader and base64: checked against
// RFC 8032's first test vector and keys that OpenSSL wrote.
#include <gtest/gtest.h>

#include <string>

#include "package/base64.h"
#include "package/ed25519.h"
#include "package/key_pem.h"

namespace veltrin {
namespace {

template <size_t Size>
std::array<uint8_t, Size> fromHex(const char* hex) {
  std::array<uint8_t, Size> out{};
  for (size_t n = 0; n < Size; ++n) out[n] = static_cast<uint8_t>(std::stoi(std::string(hex + 2 * n, 2), nullptr, 16));
  return out;
}

// RFC 8032, 7.1, TEST 1 (the empty message).
const Ed25519Seed kRfcSeed = fromHex<32>("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
const Ed25519PublicKey kRfcPublic = fromHex<32>("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
const Ed25519Signature kRfcSignature = fromHex<64>(
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");

// A key pair from `openssl genpkey -algorithm ed25519` and `openssl pkey -pubout`.
constexpr char kOpensslPrivate[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MC4CAQAwBQYDK2VwBCIEIDtdkoOClKKuon0k9RZp67jfv50N7FOjVV6mG5/xt3Kf\n"
    "-----END PRIVATE KEY-----\n";
constexpr char kOpensslPublic[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MCowBQYDK2VwAyEAcvj62EPzdRJ9wa+t17EqJjNXdT4hwau/nafzt4f4i4Q=\n"
    "-----END PUBLIC KEY-----\n";

TEST(Ed25519, MatchesTheRfcVector) {
  EXPECT_EQ(ed25519PublicKeyOf(kRfcSeed), kRfcPublic);
  EXPECT_EQ(ed25519Sign(kRfcSeed, ""), kRfcSignature);
  EXPECT_TRUE(ed25519Verify(kRfcPublic, "", kRfcSignature));
}

TEST(Ed25519, VerifyRefusesAnythingChanged) {
  const std::string message = "veltrin-mub-signature 1\n";
  const Ed25519Signature signature = *ed25519Sign(kRfcSeed, message);
  ASSERT_TRUE(ed25519Verify(kRfcPublic, message, signature));
  Ed25519Signature flippedR = signature, flippedS = signature;
  flippedR[3] ^= 0x01;
  flippedS[40] ^= 0x80;
  Ed25519PublicKey otherKey = kRfcPublic;
  otherKey[0] ^= 0x01;
  EXPECT_FALSE(ed25519Verify(kRfcPublic, message, flippedR));
  EXPECT_FALSE(ed25519Verify(kRfcPublic, message, flippedS));
  EXPECT_FALSE(ed25519Verify(kRfcPublic, "veltrin-mub-signature 2\n", signature));
  EXPECT_FALSE(ed25519Verify(otherKey, message, signature));
}

TEST(Ed25519, MessagesPastTheBoundAreNeitherSignedNorVerified) {
  // The library aborts on atoms past 64 KiB: the bound keeps calls far below.
  const std::string large(kMaxSignedMessageSize + 1, 'a');
  EXPECT_FALSE(ed25519Sign(kRfcSeed, large).has_value());
  EXPECT_FALSE(ed25519Verify(kRfcPublic, large, kRfcSignature));
  EXPECT_TRUE(ed25519Sign(kRfcSeed, std::string(kMaxSignedMessageSize, 'a')).has_value());
}

TEST(Sha512, KnownDigest) {
  const Sha512Digest abc = sha512(reinterpret_cast<const uint8_t*>("abc"), 3);
  EXPECT_EQ(abc, fromHex<64>("ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                             "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"));
}

TEST(KeyPem, ReadsOpensslKeysOfOnePair) {
  const std::optional<Ed25519Seed> seed = readPrivateKeyPem(kOpensslPrivate);
  const std::optional<Ed25519PublicKey> key = readPublicKeyPem(kOpensslPublic);
  ASSERT_TRUE(seed && key);
  EXPECT_EQ(ed25519PublicKeyOf(*seed), key);
  EXPECT_EQ(publicKeyPem(*key), kOpensslPublic);
}

TEST(KeyPem, AcceptsCrLfAndTextAroundTheBlock) {
  std::string text = "a comment\r\n";
  for (const char* c = kOpensslPublic; *c != '\0'; ++c) {
    if (*c == '\n') text += '\r';
    text += *c;
  }
  EXPECT_EQ(readPublicKeyPem(text), readPublicKeyPem(kOpensslPublic));
}

TEST(KeyPem, RefusesWhatIsNotAnEd25519KeyOfTheAskedKind) {
  const std::string big = std::string(kMaxKeyFileSize, '#') + "\n" + kOpensslPublic;
  struct Case {
    const char* what;
    std::string text;
  } const publicCases[] = {
      {"a private key", kOpensslPrivate},
      {"an X25519 key",
       "-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VuAyEAOr7cXGMUU61jfioluv132qThnvoT0yQZMg51sTQd1ys=\n-----END PUBLIC KEY-----\n"},
      {"a truncated block",
       "-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VwAyEAcvj62EPzdRJ9wa+t17EqJjNXdT4hwau/nafzt4f4\n-----END PUBLIC KEY-----\n"},
      {"no end line", "-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VwAyEAcvj62EPzdRJ9wa+t17EqJjNXdT4hwau/nafzt4f4i4Q=\n"},
      {"not base64", "-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VwAyEAcvj62EPzdRJ9wa+t17EqJjNXdT4hwau/nafzt4f4i4*=\n-----END PUBLIC KEY-----\n"},
      {"over the size bound", big},
      {"empty", ""},
      {"plain text", "hello\n"},
  };
  for (const Case& c : publicCases) EXPECT_FALSE(readPublicKeyPem(c.text).has_value()) << c.what;
  EXPECT_FALSE(readPrivateKeyPem(kOpensslPublic).has_value());
  EXPECT_FALSE(readPrivateKeyPem("-----BEGIN ENCRYPTED PRIVATE KEY-----\n"
                                 "MIGbMFcGCSqGSIb3DQEFDTBKMCkGCSqGSIb3DQEFDDAcBAhz4G0p5nGJvAICCAAw\n"
                                 "-----END ENCRYPTED PRIVATE KEY-----\n")
                   .has_value());
}

TEST(Base64, RoundTripsAndRefusesNonCanonicalText) {
  const std::string texts[] = {"", "f", "fo", "foo", "foob", "fooba", "foobar"};
  const char* encoded[] = {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy"};
  for (size_t n = 0; n < std::size(texts); ++n) {
    EXPECT_EQ(base64Encode(reinterpret_cast<const uint8_t*>(texts[n].data()), texts[n].size()), encoded[n]);
    EXPECT_EQ(base64Decode(encoded[n]), toBytes(texts[n]));
  }
  for (const char* bad : {"Zg=", "Zh==", "Zm9=", "Zg==Zg==", "Z===", "Zm 9v", "Zm9v\n", "=Zm9"}) {
    EXPECT_FALSE(base64Decode(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace veltrin
