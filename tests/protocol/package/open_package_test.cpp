// The open-package command against the test host: what the window shows,
// in which order, and what the program state holds afterwards.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "package/open_package.h"
#include "package/package_key.h"
#include "package/package_writer.h"
#include "testsupport/test_host.h"

namespace veltrin {
namespace {

using testsupport::TestHost;
using testsupport::VirtualClock;

// Records the command's window operations in order, then lets the test host
// carry them out.
class TracingHost : public TestHost {
 public:
  using TestHost::TestHost;

  // One entry per window operation, in the form "kind id text". Control ids appear as numbers, and
  // the expected traces compare against those numbers.
  std::vector<std::string> trace;
  // Must point at the program state before any file read, because readFileExclusive dereferences
  // it to log the loaded flag. The fixture sets it in its constructor.
  ProgramState* state = nullptr;

  void setText(ControlId id, const std::string& text) override {
    trace.push_back("set " + std::to_string(id) + " " + text);
    TestHost::setText(id, text);
  }
  void appendText(ControlId id, const std::string& text) override {
    trace.push_back("append " + std::to_string(id) + " " + text);
    TestHost::appendText(id, text);
  }
  void enable(ControlId id, bool enabled) override {
    trace.push_back("enable " + std::to_string(id) + (enabled ? " on" : " off"));
    TestHost::enable(id, enabled);
  }
  void focus(ControlId id) override {
    trace.push_back("focus " + std::to_string(id));
    TestHost::focus(id);
  }
  void pumpWait(int32_t microseconds) override {
    trace.push_back("wait " + std::to_string(microseconds));
    TestHost::pumpWait(microseconds);
  }
  Bytes readFileExclusive(const std::string& path) override {
    // Logs packageLoaded at the moment of the read, so a trace shows whether the flag was already
    // cleared before the file was touched.
    trace.push_back("read " + path + " flag " + std::to_string(state->packageLoaded));
    return TestHost::readFileExclusive(path);
  }
  int messageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    trace.push_back("box " + text);
    return TestHost::messageBox(text, caption, flags);
  }
  void beep(uint32_t frequencyHz, uint32_t durationMs) override {
    trace.push_back("beep " + std::to_string(frequencyHz) + " " + std::to_string(durationMs));
    TestHost::beep(frequencyHz, durationMs);
  }
};

const char kGoodPath[] = "D:\\升级\\主板V2.mub";
const Bytes kImage = {0x02, 0x00, 0xFF, 0x10, 0x0D, 0x0A};

class OpenPackage : public ::testing::Test {
 protected:
  // Members are declared in the order clock, state, host, bridge, session, so each one is
  // constructed before it is passed to a later one. Reordering them would hand over unconstructed
  // objects.
  OpenPackage() { host.state = &state; }

  void put(const std::string& path, const Bytes& file) { host.putFile(path, file); }
  void open(std::optional<std::string> path) {
    // An empty optional plays a cancelled file dialog. The trace is cleared first so it holds only
    // this command's operations.
    host.answerNextOpenFile(std::move(path));
    host.trace.clear();
    openPackage(session);
  }
  // Packs a valid package with the package key and opens it. The ASSERT records a fatal failure if
  // the package does not load.
  void loadGood() {
    put(kGoodPath, writePackage(packageFields("MB-307", "硬件A", "软件 2.1", kImage), packageKey()));
    open(kGoodPath);
    ASSERT_EQ(state.packageLoaded, 1);
  }

  VirtualClock clock;
  ProgramState state;
  TracingHost host{clock, state};
  BridgeApi bridge{};
  Session session{state, bridge, host};
};

TEST_F(OpenPackage, SuccessShowsThePackageInOrderAndBeeps) {
  host.enable(kModelCheckButton, true);
  loadGood();
  // The command first disables two buttons, shows the checking text, clears the three info fields
  // and the path, and then reads the file. After a 1000 us wait it fills in the path and the
  // fields, each followed by an empty append. It then re-enables the buttons, focuses the upgrade
  // button, shows success with the image hash and beeps at 1000 Hz for 500 ms.
  const std::vector<std::string> expected = {
      "enable 1029 off",
      "enable 1027 off",
      "set 1016 正在检查文件的合法性...",
      "set 1003 ",
      "set 1004 ",
      "set 1006 ",
      "set 1018 ",
      std::string("read ") + kGoodPath + " flag 0",
      "wait 1000",
      std::string("set 1018 ") + kGoodPath,
      "append 1018 ",
      "set 1003 MB-307",
      "append 1003 ",
      "set 1004 硬件A",
      "append 1004 ",
      "set 1006 软件 2.1",
      "append 1006 ",
      "enable 1029 on",
      "enable 1027 on",
      "focus 1029",
      "set 1016 文件读取成功。.",
      // SHA-256 of the image 02 00 FF 10 0D 0A (sha256sum).
      "append 1016 \r\n固件SHA-256: a96ce8dc2d3fe028b5328e951498a7b05427ee982e70a2b6de55064e3b451fdc",
      "beep 1000 500",
  };
  EXPECT_EQ(host.trace, expected);

  EXPECT_EQ(state.packageLoaded, 1);
  EXPECT_EQ(state.package.filePath, kGoodPath);
  EXPECT_EQ(state.package.programNumber, "MB-307");
  EXPECT_EQ(state.package.hardwareVersion, "硬件A");
  EXPECT_EQ(state.package.softwareVersion, "软件 2.1");
  EXPECT_EQ(state.package.image, kImage);
  // companyCode is set to "QMRX", the same text the connect test sees written after the probe.
  EXPECT_EQ(state.companyCode, "QMRX");
  EXPECT_EQ(host.focused(), std::optional<ControlId>(kUpgradeButton));
  EXPECT_TRUE(host.boxes().empty());
}

TEST_F(OpenPackage, CancelKeepsTheLoadedPackage) {
  loadGood();
  host.setText(kMessagePanel, "其他消息");
  const PackageRecord before = state.package;

  open(std::nullopt);
  // A cancelled dialog causes no window operation at all, so the fields, buttons, panel and loaded
  // record stay as they were.
  EXPECT_TRUE(host.trace.empty()) << "cancelling touches nothing";
  EXPECT_EQ(state.packageLoaded, 1);
  EXPECT_EQ(state.package.image, before.image);
  EXPECT_EQ(host.textOf(kFilePath), kGoodPath);
  EXPECT_EQ(host.textOf(kFileProgramNumber), "MB-307");
  EXPECT_TRUE(host.isEnabled(kUpgradeButton));
  EXPECT_TRUE(host.isEnabled(kModelCheckButton));
  EXPECT_EQ(host.panelText(), "其他消息");
}

TEST_F(OpenPackage, FailingFileAfterAGoodOneLeavesNoPackage) {
  const std::string key = packageKey();
  Bytes damaged = writePackage(packageFields("X", "Y", "Z", kImage), key);
  // Flipping one bit near the end damages the package, and the damage is reported with the same
  // box as an unreadable file.
  damaged[damaged.size() - 4] ^= 0x08;
  const std::string illegal = "非法文件或文件损坏！！！\r\n请选择正确的文件。";
  const std::string format = "文件格式错误！！！\r\n请选择正确的文件。";
  struct Case {
    const char* what;
    std::optional<Bytes> file;  // nothing: the host cannot open it (held by another program)
    std::string box;
  } const cases[] = {
      {"damaged", damaged, illegal},
      {"held open by another program", std::nullopt, illegal},
      {"empty data", Bytes{}, illegal},
      {"no firmware line", writePackageBody(toBytes("id=X\r\nISPVer=Y\r\nFirmware=Z"), key), format},
      {"empty image", writePackage(packageFields("X", "Y", "Z", Bytes{}), key), format},
  };
  // The error box takes its caption from the window title, which is checked below.
  host.setWindowTitle("Veltrin升级工具v1.1 [测试]");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loadGood();
    const size_t beeps = host.beeps().size();
    // Each case gets its own path. For the nullopt case no file is put, so the host's read fails.
    const std::string path = std::string("E:\\bad\\") + c.what + ".mub";
    if (c.file) put(path, *c.file);
    // Clearing the company code lets the check below show that it is set again even when loading
    // fails.
    state.companyCode.clear();

    open(path);
    EXPECT_EQ(state.packageLoaded, 0);
    for (ControlId id : {kFileProgramNumber, kFileHardwareVersion, kFileSoftwareVersion, kFilePath}) {
      EXPECT_EQ(host.textOf(id), "") << id;
    }
    EXPECT_FALSE(host.isEnabled(kUpgradeButton));
    EXPECT_FALSE(host.isEnabled(kModelCheckButton));
    // On every failure the fields and path are emptied, both buttons are disabled and the panel is
    // replaced by the failure text. Only the box text tells a damaged file from a bad format.
    EXPECT_EQ(host.panelText(), "读取文件失败。.");
    ASSERT_FALSE(host.boxes().empty());
    EXPECT_EQ(host.boxes().back().text, c.box);
    EXPECT_EQ(host.boxes().back().caption, "Veltrin升级工具v1.1 [测试]");
    EXPECT_EQ(host.boxes().back().flags, kMbOk | kMbIconError);
    ASSERT_GE(host.trace.size(), 2u);
    EXPECT_EQ(host.trace[host.trace.size() - 2], "set 1016 读取文件失败。.") << "the box comes after the panel text";
    EXPECT_EQ(host.trace.back(), "box " + c.box);
    EXPECT_EQ(host.beeps().size(), beeps) << "no beep on failure";
    EXPECT_EQ(state.companyCode, "QMRX") << "the key set-up runs before the tests";
    // packageLoaded drops to 0, yet the record keeps the image from the earlier good load, because
    // a failed load writes nothing into it.
    EXPECT_EQ(state.package.image, kImage) << "nothing of a failed load enters the record";
  }
}

TEST_F(OpenPackage, LongIdShowsItsLastBytes) {
  std::string id;
  // The id is 200 characters cycling through a to z. Worked: only the last 128 are kept (200 - 72
  // = 128), both on screen and in the record.
  for (int n = 0; n < 200; ++n) id += static_cast<char>('a' + n % 26);
  put("long.mub", writePackage(packageFields(id, "H", "S", kImage), packageKey()));
  open("long.mub");
  ASSERT_EQ(state.packageLoaded, 1);
  EXPECT_EQ(host.textOf(kFileProgramNumber), id.substr(72));
  EXPECT_EQ(state.package.programNumber, id.substr(72));
}

TEST_F(OpenPackage, SecondLoadReplacesTheImageAndBeepsAgain) {
  loadGood();
  const Bytes other = {0xAB, 0xCD};
  put("other.mub", writePackage(packageFields("MB-308", "硬件B", "软件 3", other), packageKey()));
  open("other.mub");
  EXPECT_EQ(state.package.image, other);
  EXPECT_EQ(host.textOf(kFileProgramNumber), "MB-308");
  EXPECT_EQ(host.textOf(kFilePath), "other.mub");

  // Reopening the first file restores its image and fields after the other package was loaded.
  open(kGoodPath);
  EXPECT_EQ(state.package.image, kImage);
  EXPECT_EQ(host.textOf(kFileHardwareVersion), "硬件A");
  // There are three beeps: one from loadGood and one for each later open, all at 1000 Hz for 500
  // ms.
  EXPECT_EQ(host.beeps().size(), 3u);
  for (const auto& beep : host.beeps()) {
    EXPECT_EQ(beep.frequencyHz, 1000u);
    EXPECT_EQ(beep.durationMs, 500u);
  }
}

}  // namespace
}  // namespace veltrin
