// The trust decision on whole files: a package, its .sig beside it and a
// trusted-keys folder, as the window and mubtool find them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "package/key_pem.h"
#include "package/package_key.h"
#include "package/package_trust.h"
#include "package/package_writer.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;

Ed25519Seed seedOf(uint8_t first) {
  Ed25519Seed seed{};
  for (size_t n = 0; n < seed.size(); ++n) seed[n] = static_cast<uint8_t>(first + n);
  return seed;
}

const Ed25519Seed kVendor = seedOf(1);
const Ed25519Seed kStranger = seedOf(100);

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder with `firmware.mub` and a `trusted-keys/` to fill per case.
class TrustFolder : public ::testing::Test {
 public:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("veltrin-trust-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    package = writePackage(PackageFields{"VT2000", "H1.0", "2.0", "00112233445566778899"}, packageKey());
    writeFile(packagePath(), std::string(package.begin(), package.end()));
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path packagePath() const { return root / "firmware.mub"; }
  fs::path signaturePath() const { return root / "firmware.mub.sig"; }
  fs::path keysFolder() const { return root / "trusted-keys"; }

  void trust(const std::string& name, const Ed25519Seed& seed) {
    fs::create_directories(keysFolder());
    writeFile(keysFolder() / (name + ".pem"), publicKeyPem(*ed25519PublicKeyOf(seed)));
  }
  void sign(const std::string& name, const Ed25519Seed& seed) {
    writeFile(signaturePath(), *signPackage(seed, name, sha512(package.data(), package.size())));
  }
  TrustVerdict judge() const {
    const std::string bytes = readFile(packagePath());
    return judgePackage(readTrustedKeys(keysFolder()), readDetachedSignature(packagePath()),
                        sha512(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }

  fs::path root;
  Bytes package;
};

// Changes a file's text in place.
void edit(const fs::path& path, const std::function<void(std::string&)>& change) {
  std::string text = readFile(path);
  change(text);
  writeFile(path, text);
}

TEST_F(TrustFolder, Signatures) {
  struct Case {
    const char* what;
    std::function<void(TrustFolder&)> arrange;
    TrustOutcome outcome;
    const char* signerOrWhy;
  } const cases[] = {
      {"good", [](TrustFolder& f) { f.trust("vendor", kVendor); f.sign("vendor", kVendor); },
       TrustOutcome::kTrusted, "vendor"},
      {"signed by a stranger's key under a trusted name",
       [](TrustFolder& f) { f.trust("vendor", kVendor); f.sign("vendor", kStranger); }, TrustOutcome::kInvalid,
       "another key"},
      {"wrong key: the trusted key file differs",
       [](TrustFolder& f) { f.trust("vendor", kStranger); f.sign("vendor", kVendor); }, TrustOutcome::kInvalid,
       "another key"},
      {"one byte of the package flipped",
       [](TrustFolder& f) {
         f.trust("vendor", kVendor);
         f.sign("vendor", kVendor);
         edit(f.packagePath(), [](std::string& t) { t[t.size() / 2] ^= 0x01; });
       },
       TrustOutcome::kInvalid, "SHA-512 differs"},
      {"one byte of the signature flipped",
       [](TrustFolder& f) {
         f.trust("vendor", kVendor);
         f.sign("vendor", kVendor);
         edit(f.signaturePath(), [](std::string& t) {
           const size_t at = t.find("signature: ") + 20;
           t[at] = t[at] == 'A' ? 'B' : 'A';
         });
       },
       TrustOutcome::kInvalid, "does not verify"},
      {"the signed digest changed",
       [](TrustFolder& f) {
         f.trust("vendor", kVendor);
         f.sign("vendor", kVendor);
         edit(f.signaturePath(), [](std::string& t) {
           const size_t at = t.find("sha512: ") + 8;
           t[at] = t[at] == '0' ? '1' : '0';
         });
       },
       TrustOutcome::kInvalid, "SHA-512 differs"},
      {"the key name changed",
       [](TrustFolder& f) {
         f.trust("vendor", kVendor);
         f.trust("vendor2", kVendor);
         f.sign("vendor", kVendor);
         edit(f.signaturePath(), [](std::string& t) { t.replace(t.find("key: vendor"), 11, "key: vendor2"); });
       },
       TrustOutcome::kInvalid, "does not verify"},
      {"truncated signature file",
       [](TrustFolder& f) {
         f.trust("vendor", kVendor);
         f.sign("vendor", kVendor);
         edit(f.signaturePath(), [](std::string& t) { t.resize(t.size() - 10); });
       },
       TrustOutcome::kInvalid, "malformed"},
      {"a signature file over the bound",
       [](TrustFolder& f) {
         f.trust("vendor", kVendor);
         f.sign("vendor", kVendor);
         edit(f.signaturePath(), [](std::string& t) { t += std::string(kMaxSignatureFileSize, '\n'); });
       },
       TrustOutcome::kInvalid, "too long"},
      {"unknown key name", [](TrustFolder& f) { f.trust("vendor", kVendor); f.sign("other", kStranger); },
       TrustOutcome::kInvalid, "not trusted"},
      {"no signature, trusted keys", [](TrustFolder& f) { f.trust("vendor", kVendor); }, TrustOutcome::kUnsigned,
       "not signed"},
      {"no signature, no trusted keys folder", [](TrustFolder&) {}, TrustOutcome::kNotEnforced, ""},
      {"signed, no trusted keys folder", [](TrustFolder& f) { f.sign("vendor", kVendor); },
       TrustOutcome::kNotEnforced, ""},
      {"a folder without .pem files enforces nothing",
       [](TrustFolder& f) {
         fs::create_directories(f.keysFolder() / "old.pem");
         writeFile(f.keysFolder() / "README.txt", "keys go here");
       },
       TrustOutcome::kNotEnforced, ""},
      {"a key file that is not a key fails closed",
       [](TrustFolder& f) {
         f.trust("vendor", kVendor);
         f.sign("vendor", kVendor);
         writeFile(f.keysFolder() / "broken.pem", "not a key\n");
       },
       TrustOutcome::kKeysUnusable, "broken.pem is not an Ed25519 public key"},
      {"a key file named in capitals counts",
       [](TrustFolder& f) {
         f.trust("vendor", kVendor);
         f.sign("vendor", kVendor);
         writeFile(f.keysFolder() / "OLD.PEM", "not a key\n");
       },
       TrustOutcome::kKeysUnusable, "OLD.PEM"},
      {"a private key in the folder fails closed",
       [](TrustFolder& f) {
         f.trust("vendor", kVendor);
         f.sign("vendor", kVendor);
         writeFile(f.keysFolder() / "secret.pem",
                   "-----BEGIN PRIVATE KEY-----\nMC4CAQAwBQYDK2VwBCIEIDtdkoOClKKuon0k9RZp67jfv50N7FOjVV6mG5/xt3Kf\n"
                   "-----END PRIVATE KEY-----\n");
       },
       TrustOutcome::kKeysUnusable, "secret.pem"},
      {"a key file over the bound fails closed",
       [](TrustFolder& f) {
         f.trust("vendor", kVendor);
         f.sign("vendor", kVendor);
         edit(f.keysFolder() / "vendor.pem", [](std::string& t) { t = std::string(kMaxKeyFileSize, '#') + "\n" + t; });
       },
       TrustOutcome::kKeysUnusable, "longer than 4096"},
      {"more keys than the bound fail closed",
       [](TrustFolder& f) {
         for (int n = 0; n <= static_cast<int>(kMaxTrustedKeys); ++n) f.trust("key" + std::to_string(n), kVendor);
         f.sign("key0", kVendor);
       },
       TrustOutcome::kKeysUnusable, "more than 64"},
      {"the folder is a file", [](TrustFolder& f) { writeFile(f.keysFolder(), "x"); f.sign("vendor", kVendor); },
       TrustOutcome::kKeysUnusable, "cannot be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(keysFolder());
    fs::remove(signaturePath());
    writeFile(packagePath(), std::string(package.begin(), package.end()));
    c.arrange(*this);
    const TrustVerdict verdict = judge();
    EXPECT_EQ(verdict.outcome, c.outcome);
    if (c.outcome == TrustOutcome::kTrusted) {
      EXPECT_EQ(verdict.signer, c.signerOrWhy);
    } else {
      EXPECT_NE(verdict.why.find(c.signerOrWhy), std::string::npos) << verdict.why;
    }
    EXPECT_EQ(refused(verdict), c.outcome != TrustOutcome::kTrusted && c.outcome != TrustOutcome::kNotEnforced);
  }
}

TEST_F(TrustFolder, TheSignatureOfOneKeyAmongSeveral) {
  trust("a-first", kStranger);
  trust("vendor", kVendor);
  sign("vendor", kVendor);
  const TrustVerdict verdict = judge();
  EXPECT_EQ(verdict.outcome, TrustOutcome::kTrusted);
  EXPECT_EQ(verdict.signer, "vendor");
}

TEST(SignatureFile, ParsesOnlyTheExactLayout) {
  const Bytes package = toBytes("package bytes");
  const std::string good = *signPackage(kVendor, "vendor", sha512(package.data(), package.size()));
  ASSERT_TRUE(parseSignatureFile(good).has_value());
  EXPECT_EQ(parseSignatureFile(good)->statement, good.substr(0, good.find("signature: ")));

  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
  } const cases[] = {
      {"another version", replaced("signature 1", "signature 2")},
      {"CR LF line ends", replaced("\n", "\r\n")},
      {"no final line end", good.substr(0, good.size() - 1)},
      {"a line after the signature", good + "extra\n"},
      {"an empty key name", replaced("key: vendor", "key: ")},
      {"a key name with a slash", replaced("key: vendor", "key: ../vendor")},
      {"a key name starting with a dot", replaced("key: vendor", "key: .vendor")},
      {"a key name over 64 bytes", replaced("key: vendor", "key: " + std::string(65, 'k'))},
      {"upper-case digest", replaced("sha512: ", "sha512: A")},
      {"a short public key", replaced("public-key: ", "public-key: AAAA")},
      {"fields swapped", replaced("public-key: ", "publickey: ")},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(parseSignatureFile(c.text, &why).has_value()) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
  EXPECT_TRUE(parseSignatureFile(replaced("key: vendor", "key: " + std::string(64, 'k'))).has_value());
}

}  // namespace
}  // namespace veltrin
