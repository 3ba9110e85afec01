// The open-package command when memory runs out in the middle of a load.
#include "app/open_within_memory.h"

#include <gtest/gtest.h>

#include <new>

#include "package/open_package.h"
#include "package/package_key.h"
#include "package/package_texts.h"
#include "package/package_writer.h"
#include "testsupport/test_host.h"

namespace veltrin {
namespace {

using testsupport::TestHost;
using testsupport::VirtualClock;

// Runs out of memory while reading the chosen file, after `goodReads` reads.
class ExhaustedHost : public TestHost {
 public:
  using TestHost::TestHost;
  Bytes readFileExclusive(const std::string& path) override {
    if (goodReads-- > 0) return TestHost::readFileExclusive(path);
    throw std::bad_alloc();
  }
  int goodReads = 0;
};

struct OpenFixture : ::testing::Test {
  VirtualClock clock;
  ProgramState state;
  ExhaustedHost host{clock, state};
  BridgeApi bridge;
  Session session{state, bridge, host};

  void open(const std::string& path) {
    host.answerNextOpenFile(path);
    openWithinMemory(session, [this] { openPackage(session); });
  }
};

// A package that loaded before is gone from use after the failed load: the
// upgrade must not run the old image under the new file's name.
TEST_F(OpenFixture, OutOfMemoryEndsAsTheFilesFailure) {
  host.putFile("C:\\a.mub", writePackage(packageFields("VT2000", "H1.0", "2.0", Bytes(256, 0x5A)), packageKey()));
  host.putFile("C:\\b.mub", writePackage(packageFields("VT2000", "H1.0", "3.0", Bytes(256, 0x5B)), packageKey()));
  host.goodReads = 1;
  open("C:\\a.mub");
  ASSERT_EQ(state.packageLoaded, 1);
  ASSERT_TRUE(host.isEnabled(kUpgradeButton));

  open("C:\\b.mub");
  EXPECT_EQ(state.packageLoaded, 0);
  EXPECT_FALSE(host.isEnabled(kUpgradeButton));
  EXPECT_FALSE(host.isEnabled(kModelCheckButton));
  EXPECT_EQ(host.panelText(), kMsgReadFailed);
  ASSERT_EQ(host.boxes().size(), 1u);
  EXPECT_EQ(host.boxes()[0].text, kMsgIllegalOrDamaged);
  EXPECT_EQ(host.boxes()[0].flags, kMbOk | kMbIconError);
  EXPECT_EQ(host.boxes()[0].caption, host.windowTitle());
}

TEST_F(OpenFixture, LoadWithinMemoryIsUntouched) {
  host.putFile("C:\\a.mub", writePackage(packageFields("VT2000", "H1.0", "2.0", Bytes(256, 0x5A)), packageKey()));
  host.goodReads = 1;
  open("C:\\a.mub");
  EXPECT_EQ(state.packageLoaded, 1);
  EXPECT_TRUE(host.boxes().empty());
  EXPECT_EQ(host.panelText().rfind(kMsgReadSucceeded, 0), 0u);  // the image's digest follows
}

}  // namespace
}  // namespace veltrin
