// Stray bytes on the line before the handshake (noise at the machine's
// power-up, the tail of an earlier exchange): the first handshake step
// starts every probe on an empty buffer and connects within a few probes.
#include <gtest/gtest.h>

#include <algorithm>

#include "link/connect.h"
#include "link_rig.h"

namespace veltrin {
namespace {

using namespace linktest;
using testsupport::machineWith;

// Bytes that arrive at `atUs` ahead of anything the machine sends; a clear
// of the receive buffer after that time drops those not yet read.
class StrayBytesLine {
 public:
  StrayBytesLine(const BridgeApi& inner, const testsupport::VirtualClock& clock, Bytes stray, uint64_t atUs)
      : inner_(inner), clock_(clock), stray_(std::move(stray)), atUs_(atUs) {
    current_ = this;
    api_ = inner;
    api_.readData = &StrayBytesLine::readData;
    api_.clearDevBuffer = &StrayBytesLine::clearDevBuffer;
  }
  ~StrayBytesLine() { current_ = nullptr; }
  StrayBytesLine(const StrayBytesLine&) = delete;
  StrayBytesLine& operator=(const StrayBytesLine&) = delete;
  const BridgeApi& api() const { return api_; }

 private:
  bool arrived() const { return clock_.nowUs() >= atUs_; }

  static uint32_t readData(BridgeDescriptor* d, uint8_t* buffer, int32_t count, int32_t* received) {
    StrayBytesLine& self = *current_;
    int32_t n = 0;
    while (self.arrived() && !self.stray_.empty() && n < count) {
      buffer[n++] = self.stray_.front();
      self.stray_.erase(self.stray_.begin());
    }
    int32_t more = 0;
    const uint32_t result = n < count ? self.inner_.readData(d, buffer + n, count - n, &more) : 0;
    if (received) *received = n + more;
    return result;
  }

  static uint32_t clearDevBuffer(BridgeDescriptor* d) {
    StrayBytesLine& self = *current_;
    if (self.arrived()) self.stray_.clear();
    return self.inner_.clearDevBuffer(d);
  }

  static inline StrayBytesLine* current_ = nullptr;
  const BridgeApi& inner_;
  const testsupport::VirtualClock& clock_;
  BridgeApi api_;
  Bytes stray_;
  uint64_t atUs_;
};

TEST(ConnectStrayBytes, HandshakeConnectsWithinAFewProbes) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> machine;
    Bytes stray;
    uint64_t atUs;
  } cases[] = {
      // The bridge opens at 10 us and its buffer is cleared at once; the noise
      // comes right after, before the first probe goes out. Read together
      // with the machine's answer it would shift every later answer by its
      // length.
      {"OneByteAfterTheBridgeOpened", {}, {0x00}, 15},
      {"SeveralBytesAfterTheBridgeOpened", {}, {0xFF, 0x7F, 'Q'}, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimRig rig(machineWith(c.machine));
    rig.host.setLimitUs(10'000'000);
    StrayBytesLine line(rig.bridge.api(), rig.clock, c.stray, c.atUs);
    Session session{rig.state, line.api(), rig.host};

    EXPECT_TRUE(connectAndIdentify(session));
    EXPECT_FALSE(rig.host.limitHit());
    EXPECT_LE(writesOf(rig, {0x7F}), 6u);
    EXPECT_EQ(rig.host.textOf(kMachineSoftwareVersion), rig.machine.config().softwareVersion);
  }
}

// The machine itself sends the noise when it comes on line, paced like any
// other byte: at a low speed a stray byte is still on the wire when the
// buffer is cleared, and lands just before the answer to the next probe.
TEST(ConnectStrayBytes, NoiseStillArrivingWhenTheBufferIsClearedDoesNotShiftTheAnswers) {
  const struct {
    const char* name;
    const char* stray;
    int baudIndex;
  } cases[] = {
      {"OneByteAt4800", "\\x06", 0},
      {"ThreeBytesAt4800", "\\x06\\x15\\x43", 0},
      {"OneByteAt38400", "\\x06", 3},
      {"TwoBytesAt115200", "\\x06\\x06", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimRig rig(machineWith("strayBytes", c.stray));
    rig.host.setBaudIndex(c.baudIndex);
    rig.host.setLimitUs(30'000'000);

    EXPECT_TRUE(connectAndIdentify(rig.session));
    EXPECT_FALSE(rig.host.limitHit());
    EXPECT_LE(writesOf(rig, {0x7F}), 6u);
    EXPECT_EQ(rig.host.textOf(kMachineSoftwareVersion), rig.machine.config().softwareVersion);
  }
}

}  // namespace
}  // namespace veltrin
