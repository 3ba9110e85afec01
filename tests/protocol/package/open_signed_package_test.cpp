// The open-package command under the trust policy: trusted-keys/ beside the
// program and a .sig beside the package decide whether a package loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "package/ed25519.h"
#include "package/key_pem.h"
#include "package/open_package.h"
#include "package/package_key.h"
#include "package/package_texts.h"
#include "package/package_trust.h"
#include "package/package_writer.h"
#include "testsupport/test_host.h"

namespace veltrin {
namespace {

namespace fs = std::filesystem;
using testsupport::TestHost;
using testsupport::VirtualClock;

const char kPackagePath[] = "D:\\升级\\主板V2.mub";
const Bytes kImage = {0x02, 0x00, 0xFF, 0x10, 0x0D, 0x0A};

Ed25519Seed seedOf(uint8_t first) {
  Ed25519Seed seed{};
  // Each byte is first * 3 + n, so seedOf(1) begins 3, 4, 5 and seedOf(9) begins 27, 28, 29,
  // giving distinct seeds for the arguments used here.
  for (size_t n = 0; n < seed.size(); ++n) seed[n] = static_cast<uint8_t>(first * 3 + n);
  return seed;
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

class OpenSignedPackage : public ::testing::Test {
 public:
  void SetUp() override {
    // The folder is named after the running test and is removed before and after it, so no key or
    // signature from another test is seen.
    root = fs::temp_directory_path() /
           ("veltrin-open-signed-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    fs::create_directories(root);
    policy.keysFolder = root / "trusted-keys";
    // The host's package path names the file in the test folder.
    policy.fileSystemPath = [this](const std::string& path) {
      EXPECT_EQ(path, kPackagePath);
      return root / "package.mub";
    };
    package = writePackage(packageFields("MB-307", "硬件A", "软件 2.1", kImage), packageKey());
    host.putFile(kPackagePath, package);
  }
  void TearDown() override { fs::remove_all(root); }

  void trust(const std::string& name, const Ed25519Seed& seed) {
    fs::create_directories(policy.keysFolder);
    // Writes the seed's public key as name.pem under trusted-keys, creating the folder first if
    // needed.
    writeFile(policy.keysFolder / (name + ".pem"), publicKeyPem(*ed25519PublicKeyOf(seed)));
  }
  void sign(const std::string& name, const Ed25519Seed& seed) {
    // The signature carries `name` and covers the SHA-512 of the package bytes held in memory. Its
    // text is written to package.mub.sig.
    writeFile(root / "package.mub.sig", *signPackage(seed, name, sha512(package.data(), package.size())));
  }
  void open() {
    boxesBefore = host.boxes().size();
    host.answerNextOpenFile(kPackagePath);
    openPackage(session, &policy);
  }
  // A refusal must show the same text in the panel and in exactly one new error box, disable both
  // buttons, clear the path and reset the file-info caption to the plain text with no signer.
  void expectRefused(const char* text) {
    EXPECT_EQ(state.packageLoaded, 0);
    EXPECT_EQ(host.panelText(), text);
    ASSERT_EQ(host.boxes().size(), boxesBefore + 1);
    EXPECT_EQ(host.boxes().back().text, text);
    EXPECT_EQ(host.boxes().back().flags, kMbOk | kMbIconError);
    EXPECT_FALSE(host.isEnabled(kUpgradeButton));
    EXPECT_FALSE(host.isEnabled(kModelCheckButton));
    EXPECT_EQ(host.textOf(kFilePath), "");
    EXPECT_EQ(host.textOf(kFileInfoGroup), "文件信息");
  }

  fs::path root;
  size_t boxesBefore = 0;
  PackageTrustPolicy policy;
  Bytes package;
  VirtualClock clock;
  ProgramState state;
  TestHost host{clock, state};
  BridgeApi bridge{};
  Session session{state, bridge, host};
};

TEST_F(OpenSignedPackage, SignedByATrustedKeyLoadsAndNamesItsSigner) {
  trust("vendor", seedOf(1));
  sign("vendor", seedOf(1));
  open();
  EXPECT_EQ(state.packageLoaded, 1);
  EXPECT_EQ(state.package.image, kImage);
  // The signer's name from a trusted signature is shown in the file-info group caption.
  EXPECT_EQ(host.textOf(kFileInfoGroup), "文件信息(签名: vendor)");
  EXPECT_EQ(host.panelText(),
            "文件读取成功。.\r\n固件SHA-256: a96ce8dc2d3fe028b5328e951498a7b05427ee982e70a2b6de55064e3b451fdc");
  EXPECT_TRUE(host.boxes().empty());
}

TEST_F(OpenSignedPackage, UnsignedIsRefused) {
  trust("vendor", seedOf(1));
  open();
  expectRefused(kMsgUnsigned);
}

TEST_F(OpenSignedPackage, InvalidSignaturesAreRefused) {
  trust("vendor", seedOf(1));
  struct Case {
    const char* what;
    std::function<void(OpenSignedPackage&)> arrange;
  } const cases[] = {
      {"a stranger's key", [](OpenSignedPackage& t) { t.sign("vendor", seedOf(9)); }},
      {"an unknown key name", [](OpenSignedPackage& t) { t.sign("other", seedOf(9)); }},
      {"the package changed after signing",
       [](OpenSignedPackage& t) {
         t.sign("vendor", seedOf(1));
         Bytes changed = t.package;
         // Flips one bit in the middle after signing. The host now serves the changed bytes, while
         // the .sig still covers the original ones.
         changed[changed.size() / 2] ^= 0x40;
         t.host.putFile(kPackagePath, changed);
       }},
      {"a key file that is no key",
       [](OpenSignedPackage& t) {
         t.sign("vendor", seedOf(1));
         // Even with a valid signature present, an unparsable .pem in the keys folder makes the
         // load be refused.
         writeFile(t.policy.keysFolder / "junk.pem", "junk\n");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the same ground: no signature, no junk key and the original package
    // bytes.
    fs::remove(root / "package.mub.sig");
    fs::remove(policy.keysFolder / "junk.pem");
    host.putFile(kPackagePath, package);
    c.arrange(*this);
    open();
    expectRefused(kMsgSignatureInvalid);
  }
}

TEST_F(OpenSignedPackage, ARefusalAfterASignedLoadLeavesNoSignerBehind) {
  trust("vendor", seedOf(1));
  sign("vendor", seedOf(1));
  open();
  ASSERT_EQ(state.packageLoaded, 1);
  fs::remove(root / "package.mub.sig");
  open();
  // expectRefused also checks that the group caption is back to plain, so the signer named by the
  // earlier load does not survive the refused one.
  expectRefused(kMsgUnsigned);
}

TEST_F(OpenSignedPackage, WithoutTrustedKeysEveryPackageLoads) {
  // No folder; then a folder without keys.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // First with no folder and then with an empty folder, no signature is demanded, the package
    // loads and no signer is shown.
    if (round == 1) fs::create_directories(policy.keysFolder);
    open();
    EXPECT_EQ(state.packageLoaded, 1);
    EXPECT_EQ(host.textOf(kFileInfoGroup), "文件信息");
    EXPECT_TRUE(host.boxes().empty());
  }
}

TEST_F(OpenSignedPackage, AnUnreadableFileIsDamagedNotUnsigned) {
  trust("vendor", seedOf(1));
  // Empty data, with trusted keys present, gets the damaged-file text rather than the unsigned
  // one.
  host.putFile(kPackagePath, Bytes{});
  open();
  EXPECT_EQ(state.packageLoaded, 0);
  ASSERT_EQ(host.boxes().size(), 1u);
  EXPECT_EQ(host.boxes()[0].text, kMsgIllegalOrDamaged);
}

}  // namespace
}  // namespace veltrin
