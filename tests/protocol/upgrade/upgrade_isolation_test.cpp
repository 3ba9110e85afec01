// What may happen around a run without changing it: a stop while a question
// is up, another package opened or loaded meanwhile, and the whole upgrade
// for a caller without the window's buttons.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "package/open_package.h"
#include "package/package_key.h"
#include "package/package_writer.h"
#include "upgrade/run_control.h"
#include "upgrade_fixture.h"

namespace veltrin::upgrade_test {
namespace {

using namespace upgrade_texts;

// The stop button clicked (its message dispatched) while a question box is up.
class StopInsideQuestion : public ForwardingHost {
 public:
  using ForwardingHost::ForwardingHost;
  Session* session = nullptr;
  int questions = 0;
  int messageBox(const std::string& t, const std::string& c, unsigned f) override {
    if (f == (kMbYesNo | kMbIconExclamation)) {
      ++questions;
      upgradeCommand(*session);
    }
    return ForwardingHost::messageBox(t, c, f);  // then the user answers Yes
  }
};

TEST(UpgradeIsolation, StopWhileAQuestionIsUpSendsNoStartRequest) {
  struct Case {
    const char* name;
    const char* packageVersion;  // against the machine's 1.05
  } const cases[] = {{"SameVersion", "1.05"}, {"OlderPackage", "1.01"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimRig rig;
    PackageRecord package = newerPackage(rig.machine.config(), 4 * 128);
    package.softwareVersion = c.packageVersion;
    rig.loadPackage(package);
    StopInsideQuestion host(rig.host);
    Session session{rig.state, rig.bridge.api(), host};
    host.session = &session;

    upgradeCommand(session);

    EXPECT_EQ(host.questions, 1);
    EXPECT_FALSE(wrote(rig, kStartBlock));
    for (char request : {'M', 'P', 'F'})
      EXPECT_FALSE(wrote(rig, buildFrame(toBytes(request == 'M'   ? package.programNumber
                                                 : request == 'P' ? package.hardwareVersion
                                                                  : package.softwareVersion))))
          << request;
    EXPECT_FALSE(rig.machine.inLoader());
    EXPECT_EQ(rig.host.panelText(), kUpgradeStopped);
    EXPECT_EQ(rig.state.running, 0);
    EXPECT_EQ(rig.host.textOf(kUpgradeButton), kUpgradeIdleCaption);
    EXPECT_FALSE(rig.bridge.isOpen());
    expectNotCompleted(rig, 1);
  }
}

// Another package in the record (a load that slipped in, or any later
// change) while the run connects and transfers: the run flashes the package
// it started with and answers with its identity.
TEST(UpgradeIsolation, TheRunFlashesThePackageItStartedWith) {
  SimRig rig;
  const PackageRecord started = newerPackage(rig.machine.config(), 6 * 128);
  PackageRecord other = newerPackage(rig.machine.config(), 9 * 128);
  other.programNumber = "OTHER-1";
  other.softwareVersion = "7.7";
  for (auto& b : other.image) b ^= 0xA5;
  rig.loadPackage(started);
  rig.host.when([&] { return rig.bridge.countCalls(BridgeCall::Fn::Connect) > 0; },
                [&] { rig.loadPackage(other); });
  rig.host.when([&] { return dataFramesWritten(rig).size() == 3; }, [&] { rig.state.package.image.clear(); });

  upgradeCommand(rig.session);

  expectCompleted(rig, started);
  EXPECT_EQ(dataFramesWritten(rig).size(), 6u);
  EXPECT_EQ(rig.machine.loaderIdentity('M'), started.programNumber);
  EXPECT_EQ(rig.machine.loaderIdentity('F'), started.softwareVersion);
}

// File -> Open while a connection or a run goes on: refused before the
// dialog, nothing on the window changes and the run goes on to its end.
TEST(UpgradeIsolation, OpenPackageDuringARunTouchesNothing) {
  struct Case {
    const char* name;
    bool modelCheck;
    std::function<bool(const SimRig&)> when;
  } const cases[] = {
      {"WhileConnecting", false, [](const SimRig& r) { return r.bridge.countCalls(BridgeCall::Fn::Connect) > 0; }},
      {"DuringTheTransfer", false, [](const SimRig& r) { return dataFramesWritten(r).size() == 2; }},
      {"DuringAModelCheck", true, [](const SimRig& r) { return r.bridge.countCalls(BridgeCall::Fn::Connect) > 0; }},
  };
  const std::vector<ControlId> controls = {kOpenFileButton, kBaudRateList, kModelCheckButton, kUpgradeButton};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimRig rig;
    const PackageRecord package = newerPackage(rig.machine.config(), 5 * 128);
    rig.loadPackage(package);
    const std::string otherPath = "C:\\fw\\other.mub";
    rig.host.putFile(otherPath, writePackage(packageFields("X-1", "Y", "9.9", firmware(256)),
                                             packageKey()));
    rig.host.answerNextOpenFile(otherPath);
    bool opened = false;
    rig.host.when([&] { return c.when(rig); },
                  [&] {
                    opened = true;
                    std::vector<bool> enabled;
                    for (ControlId id : controls) enabled.push_back(rig.host.isEnabled(id));
                    const std::string panel = rig.host.panelText();
                    openPackage(rig.session);
                    EXPECT_EQ(rig.host.openFileDialogs(), 0);
                    for (size_t i = 0; i < controls.size(); ++i)
                      EXPECT_EQ(rig.host.isEnabled(controls[i]), enabled[i]) << controls[i];
                    EXPECT_EQ(rig.host.panelText(), panel);
                    EXPECT_EQ(rig.host.textOf(kFileProgramNumber), package.programNumber);
                    EXPECT_EQ(rig.state.packageLoaded, 1);
                    EXPECT_EQ(rig.state.package.image, package.image);
                  });

    if (c.modelCheck) {
      modelCheckCommand(rig.session);
      EXPECT_EQ(rig.host.textOf(kMachineSoftwareVersion), rig.machine.config().softwareVersion);
    } else {
      upgradeCommand(rig.session);
      expectCompleted(rig, package);
    }
    EXPECT_TRUE(opened);
    EXPECT_EQ(rig.host.beeps().size(), c.modelCheck ? 1u : 2u) << "no load beep";
  }
}

}  // namespace
}  // namespace veltrin::upgrade_test
