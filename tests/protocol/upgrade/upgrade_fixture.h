#pragma once
// Shared pieces of the upgrade protocol tests: a machine brought on line the
// way a successful connection leaves it, a line that spoils chosen writes,
// and the checks every successful run must pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/program_state.h"
#include "link/frame.h"
#include "testsupport/sim_rig.h"
#include "upgrade/loader_codes.h"
#include "upgrade/run_limits.h"
#include "upgrade/upgrade_texts.h"

namespace veltrin::upgrade_test {

using testsupport::BridgeCall;
using testsupport::SimRig;

inline constexpr size_t kDataFrameBytes = 133;
inline const std::string kGbkMarkerTitle = std::string("Veltrin升级工具v1.1") + "生产专用";

// Firmware that differs from block to block, `size` bytes long.
inline Bytes firmware(size_t size) {
  Bytes image(size);
  for (size_t i = 0; i < size; ++i) image[i] = static_cast<uint8_t>((i * 13 + i / 128 * 5 + 1) & 0xFF);
  return image;
}

// The image as the machine's flash must hold it: whole blocks, 0xFF filled.
inline Bytes flashedForm(const Bytes& image) {
  Bytes flash = image;
  flash.resize((image.size() + 127) / 128 * 128, 0xFF);
  return flash;
}

// A package for the rig's machine: same program number and hardware, a newer
// software version (no question), `size` bytes of firmware.
inline PackageRecord newerPackage(const sim::MachineConfig& machine, size_t size) {
  PackageRecord package;
  package.filePath = "C:\\fw\\new.mub";
  package.programNumber = machine.programNumber;
  package.hardwareVersion = machine.hardwareVersion;
  package.softwareVersion = "9.50";
  package.image = firmware(size);
  return package;
}

// What a successful connectAndIdentify leaves for the run: bridge open at the
// selected baud rate, running flag 1, the machine's texts in 1010/1011/1014,
// the upgrade button reading "停止" and the model-check button disabled.
inline void bringOnLine(SimRig& rig) {
  BridgeDescriptor* d = &rig.state.descriptor;
  ASSERT_EQ(rig.bridge.api().connectBridge(d, kDeviceNumber), 0u);
  const uint8_t mode[4] = {0x01, static_cast<uint8_t>(rig.host.baudIndex()), 0x00, 0x01};
  rig.bridge.api().setMode(d, mode, 4);
  rig.host.setText(kMachineProgramNumber, rig.machine.config().programNumber);
  rig.host.setText(kMachineHardwareVersion, rig.machine.config().hardwareVersion);
  rig.host.setText(kMachineSoftwareVersion, rig.machine.config().softwareVersion);
  rig.state.running = 1;
  rig.host.setText(kUpgradeButton, upgrade_texts::kStopCaption);
  rig.host.enable(kModelCheckButton, false);
}

// The 133-byte blocks the program wrote, in order.
inline std::vector<Bytes> dataFramesWritten(const SimRig& rig) {
  std::vector<Bytes> frames;
  for (const auto& w : rig.bridge.writes())
    if (w.size() == kDataFrameBytes) frames.push_back(w);
  return frames;
}

inline std::vector<uint8_t> blockNumbers(const std::vector<Bytes>& frames) {
  std::vector<uint8_t> numbers;
  for (const auto& f : frames) numbers.push_back(f[1]);
  return numbers;
}

inline bool wrote(const SimRig& rig, const Bytes& block) {
  const auto writes = rig.bridge.writes();
  return std::find(writes.begin(), writes.end(), block) != writes.end();
}

inline const Bytes kCancelBlock{0x18};
inline const Bytes kStartBlock{0x5E};
inline const Bytes kEndMarkerBlock{0x04, 0x00, 0x00, 0x00};

// What every run that reports success must leave behind: the completion
// line, the machine's flash equal to the image, the end marker taken.
inline void expectCompleted(const SimRig& rig, const PackageRecord& package) {
  EXPECT_NE(rig.host.panelText().find(upgrade_texts::kCompletedPrefix), std::string::npos);
  EXPECT_EQ(rig.machine.flashImage(), flashedForm(package.image));
  EXPECT_TRUE(rig.machine.upgradeFinished());
}

// The old panel line after a silent wait claimed a resend that no longer
// happens; no run may show it.
inline void expectNoResendAfterSilenceLine(const SimRig& rig) {
  for (const auto& op : rig.host.panelLog())
    EXPECT_EQ(op.text.find("重发数据"), std::string::npos) << op.text;
}

// What every run that did not complete must leave: no completion line, no
// new count, no beep but the connection's own (`connectionBeeps`).
inline void expectNotCompleted(const SimRig& rig, size_t connectionBeeps = 0) {
  EXPECT_EQ(rig.host.panelText().find(upgrade_texts::kCompletedPrefix), std::string::npos);
  EXPECT_EQ(rig.host.textOf(kCounterField), "0");
  EXPECT_EQ(rig.host.beeps().size(), connectionBeeps);
  EXPECT_FALSE(rig.machine.upgradeFinished());
}

// A line between the program and the bridge that corrupts or fails chosen
// writes (counted from 1 over all writes, or over data frames only); the
// rest passes through unchanged. Only one line is active at a time.
class FaultyLine {
 public:
  explicit FaultyLine(const BridgeApi& inner) : inner_(inner) {
    current_ = this;
    api_ = inner;
    api_.writeData = &FaultyLine::writeData;
  }
  ~FaultyLine() { current_ = nullptr; }
  FaultyLine(const FaultyLine&) = delete;
  FaultyLine& operator=(const FaultyLine&) = delete;

  const BridgeApi& api() const { return api_; }
  // Data frames (1-based) whose last firmware byte is flipped on the way.
  void corruptDataFrames(std::set<int> frames) { corrupt_ = std::move(frames); }
  // The Nth write (1-based, every write counts) fails without reaching the line.
  void failWrite(int n) { failWrite_ = n; }

 private:
  static uint32_t writeData(BridgeDescriptor* d, const uint8_t* data, int32_t count, int32_t* written) {
    FaultyLine& self = *current_;
    ++self.writes_;
    if (self.writes_ == self.failWrite_) return testsupport::kSimWriteFailed;
    if (count == static_cast<int32_t>(kDataFrameBytes) && self.corrupt_.count(++self.dataFrames_)) {
      Bytes spoiled(data, data + count);
      spoiled[130] ^= 0x5A;
      return self.inner_.writeData(d, spoiled.data(), count, written);
    }
    return self.inner_.writeData(d, data, count, written);
  }

  static inline FaultyLine* current_ = nullptr;
  const BridgeApi& inner_;
  BridgeApi api_;
  std::set<int> corrupt_;
  int failWrite_ = 0;
  int writes_ = 0;
  int dataFrames_ = 0;
};

// A Host that hands every call to the test host; tests override the calls
// they need to see or bend.
class ForwardingHost : public Host {
 public:
  explicit ForwardingHost(testsupport::TestHost& host) : host_(host) {}

  void pumpWait(int32_t us) override { host_.pumpWait(us); }
  std::string text(ControlId id) override { return host_.text(id); }
  void setText(ControlId id, const std::string& t) override { host_.setText(id, t); }
  void appendText(ControlId id, const std::string& t) override { host_.appendText(id, t); }
  void enable(ControlId id, bool on) override { host_.enable(id, on); }
  void show(ControlId id, bool on) override { host_.show(id, on); }
  void focus(ControlId id) override { host_.focus(id); }
  void setProgress(int position) override { host_.setProgress(position); }
  int progress() override { return host_.progress(); }
  int baudIndex() override { return host_.baudIndex(); }
  std::string windowTitle() override { return host_.windowTitle(); }
  int messageBox(const std::string& t, const std::string& c, unsigned f) override {
    return host_.messageBox(t, c, f);
  }
  void beep(uint32_t hz, uint32_t ms) override { host_.beep(hz, ms); }
  uint32_t tickCount() override { return host_.tickCount(); }
  uint64_t microseconds() override { return host_.microseconds(); }
  void armReplyTimer(uint32_t ms) override { host_.armReplyTimer(ms); }
  void stopClock() override { host_.stopClock(); }
  void startClock() override { host_.startClock(); }
  void setStatusPart(int part, const std::string& t) override { host_.setStatusPart(part, t); }
  void bringToFront() override { host_.bringToFront(); }
  std::optional<std::string> chooseOpenFile() override { return host_.chooseOpenFile(); }
  Bytes readFileExclusive(const std::string& path) override { return host_.readFileExclusive(path); }

 protected:
  testsupport::TestHost& host_;
};

// The test host with a scripted tick count: each call takes the next value
// (the last one repeats).
class ScriptedTicks : public ForwardingHost {
 public:
  ScriptedTicks(testsupport::TestHost& host, std::vector<uint32_t> ticks)
      : ForwardingHost(host), ticks_(std::move(ticks)) {}
  uint32_t tickCount() override {
    const uint32_t tick = ticks_.at(std::min(next_, ticks_.size() - 1));
    ++next_;
    return tick;
  }
  size_t ticksRead() const { return next_; }

 private:
  std::vector<uint32_t> ticks_;
  size_t next_ = 0;
};

}  // namespace veltrin::upgrade_test
