// The USB adapter between the machine and the program: the latency timer,
// full packets, queued writes, and the faults it puts on the way back.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "sim/usb_adapter.h"
#include "wire.h"

namespace veltrin::sim {
namespace {

using testing::dataFrame;
using testing::identityFrame;
using testing::patternImage;
using testing::sampleMachine;

constexpr uint32_t kBaud = 115200;

struct Line {
  explicit Line(MachineConfig config) : machine(config), adapter(machine, config.adapter) {
    machine.setBaudRate(kBaud);
  }
  uint64_t byteUs() const { return machine.wireTimeUs(1); }

  // Each byte the program can read, with the first moment it could, polling
  // every microsecond up to `untilUs`.
  std::vector<std::pair<uint64_t, uint8_t>> readAll(uint64_t fromUs, uint64_t untilUs) {
    std::vector<std::pair<uint64_t, uint8_t>> out;
    for (uint64_t t = fromUs; t <= untilUs;) {
      for (uint8_t b : adapter.read(1000, t)) out.emplace_back(t, b);
      const auto next = adapter.nextEventUs(t);
      if (!next) break;
      t = std::max(*next, t + 1);
    }
    return out;
  }

  // Starts the loader and answers its questions, reading the replies.
  uint64_t readyLoader(uint64_t nowUs) {
    adapter.write({0x5E}, nowUs);
    for (const char* text : {"M", "P", "F"}) {
      nowUs = readAll(nowUs, nowUs + 100'000).back().first;
      adapter.write(identityFrame(text), nowUs);
    }
    const auto start = readAll(nowUs, nowUs + 100'000);
    EXPECT_EQ(start.back().second, 'C');
    return start.back().first;
  }

  MachineModel machine;
  UsbAdapter adapter;
};

MachineConfig withAdapter(uint32_t latencyMs) {
  MachineConfig config = sampleMachine();
  config.adapter.latencyTimerMs = latencyMs;
  return config;
}

// The handshake answer comes off the line 5 byte times after the probe was
// queued; the adapter hands it over at its next tick, all four bytes at once.
TEST(UsbAdapter, BytesWaitForTheNextTickOfTheLatencyTimer) {
  struct Case {
    uint32_t latencyMs;
    uint64_t firstByteUs;  // without a timer, the moment the first answer byte is off the line
  };
  for (const Case c : {Case{0, 0}, Case{1, 1000}, Case{4, 4000}, Case{16, 16000}}) {
    Line line(withAdapter(c.latencyMs));
    line.adapter.write({0x7F}, 0);
    const auto got = line.readAll(0, 40'000);
    ASSERT_EQ(got.size(), 4u) << c.latencyMs;
    const uint64_t offLine = 2 * line.byteUs();
    EXPECT_EQ(got.front().first, c.latencyMs == 0 ? offLine : c.firstByteUs) << c.latencyMs;
    EXPECT_EQ(got.back().first, c.latencyMs == 0 ? 5 * line.byteUs() : c.firstByteUs) << c.latencyMs;
  }
}

// The timer runs free: it is not restarted by the bytes, so a byte that
// comes off the line just after a tick waits almost a whole period.
TEST(UsbAdapter, TheTimerRunsFreeOfTheBytes) {
  Line line(withAdapter(16));
  const uint64_t written = 16'000 - line.byteUs();  // the answer starts just after the tick at 16 ms
  line.adapter.write({0x7F}, written);
  const auto got = line.readAll(written, 100'000);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got.front().first, 32'000u);
}

// A USB packet's worth goes at once, whatever the timer; the rest waits.
TEST(UsbAdapter, AFullPacketGoesWithoutWaitingForTheTick) {
  MachineConfig config = withAdapter(255);
  config.programNumber = std::string(70, 'X');  // a 75-byte frame
  Line line(config);
  line.adapter.write({'M'}, 0);
  const auto got = line.readAll(0, 600'000);
  ASSERT_EQ(got.size(), 75u);
  EXPECT_EQ(got[61].first, (1 + 62) * line.byteUs()) << "62 bytes the moment the 62nd is in";
  EXPECT_EQ(got[0].first, got[61].first);
  EXPECT_EQ(got[62].first, 255'000u) << "the rest at the tick";
}

// A write returns at once; its bytes reach the machine at the line's pace,
// queued behind those written before them.
TEST(UsbAdapter, WritesQueueAndDrainAtTheLinesPace) {
  Line line(withAdapter(0));
  const Bytes probe{0x7F};
  EXPECT_TRUE(line.adapter.write(Bytes(10, 0x00), 0));
  EXPECT_TRUE(line.adapter.write(probe, 0));
  EXPECT_EQ(line.adapter.drainedAtUs(0), 11 * line.byteUs());
  line.adapter.advance(10 * line.byteUs() - 1);
  EXPECT_EQ(line.machine.receivedLog().size(), 0u) << "the first write is not through yet";
  line.adapter.advance(11 * line.byteUs() - 1);
  EXPECT_EQ(line.machine.receivedLog().size(), 10u) << "the probe is not through yet";
  EXPECT_TRUE(line.adapter.read(10, 11 * line.byteUs() - 1).empty());
  line.adapter.advance(11 * line.byteUs());
  EXPECT_EQ(line.machine.receivedLog().size(), 11u);
  EXPECT_TRUE(line.adapter.healthy(11 * line.byteUs()));
}

// A full send buffer makes the next write wait until enough has left.
TEST(UsbAdapter, AFullSendBufferMakesTheWriterWait) {
  Line line(withAdapter(0));
  line.adapter.write(Bytes(kAdapterSendBufferBytes - 10, 0x00), 0);
  EXPECT_EQ(line.adapter.roomAtUs(10, 0), 0u);
  EXPECT_EQ(line.adapter.roomAtUs(11, 0), (kAdapterSendBufferBytes - 10) * line.byteUs());
}

// The cable goes while bytes are queued: the adapter is gone; writes and
// the drain's verdict fail until the port is opened again.
TEST(UsbAdapter, ACablePulledUnderQueuedBytesLeavesTheAdapterGone) {
  MachineConfig config = withAdapter(0);
  config.faults.unplugOn = UnplugStep::Byte;
  config.faults.unplugAt = 3;
  config.faults.replugAfterMs = 10;
  Line line(config);
  line.adapter.write(Bytes(5, 0x00), 0);
  const uint64_t drained = line.adapter.drainedAtUs(0);
  EXPECT_FALSE(line.adapter.healthy(drained));
  EXPECT_FALSE(line.adapter.write({0x7F}, 20'000)) << "the cable is back, the handle is not";
  line.adapter.reopen(20'000);
  EXPECT_TRUE(line.adapter.write({0x7F}, 20'000));
}

// The faults on the way back, on the reply to data frame 2.
struct ReplyFaultCase {
  const char* name;
  void (*set)(AdapterConfig&);
  // Offsets of the bytes the program gets after frame 2, from the moment
  // the frame's reply came off the line.
  std::vector<std::pair<int64_t, uint8_t>> expected;
};

const ReplyFaultCase kReplyFaults[] = {
    {"None", [](AdapterConfig&) {}, {{0, 0x06}}},
    {"DoubledFiveMsLater", [](AdapterConfig& a) { a.doubledReplyAtBlock = 2; }, {{0, 0x06}, {5000, 0x06}}},
    {"HeldFortyMs", [](AdapterConfig& a) { a.heldReplyAtBlock = 2; }, {{40'000, 0x06}}},
    {"GlitchBeforeTheReply",
     [](AdapterConfig& a) {
       a.glitchAtBlock = 2;
       a.glitchByte = 0x15;
     },
     // The stray byte comes the moment the machine took the frame, one byte time ahead.
     {{-87, 0x15}, {0, 0x06}}},
};

TEST(UsbAdapter, FaultsOnTheReplyToAChosenBlock) {
  for (const ReplyFaultCase& c : kReplyFaults) {
    MachineConfig config = withAdapter(0);
    c.set(config.adapter);
    Line line(config);
    const Bytes image = patternImage(2);
    uint64_t now = line.readyLoader(0);
    line.adapter.write(dataFrame(1, image, 0), now);
    now = line.readAll(now, now + 100'000).back().first;
    line.adapter.write(dataFrame(2, image, 1), now);
    const uint64_t replyOffLine = now + 134 * line.byteUs();
    const auto got = line.readAll(now, now + 100'000);
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(static_cast<int64_t>(got[i].first) - static_cast<int64_t>(replyOffLine), c.expected[i].first)
          << c.name << " byte " << i;
      EXPECT_EQ(got[i].second, c.expected[i].second) << c.name << " byte " << i;
    }
    EXPECT_EQ(line.machine.flashImage(), image) << c.name << ": the line spoils replies, not frames";
  }
}

TEST(UsbAdapter, AGlitchAtAChosenTime) {
  MachineConfig config = withAdapter(0);
  config.adapter.glitchAtMs = 7;
  config.adapter.glitchByte = 0x06;
  Line line(config);
  const auto got = line.readAll(0, 20'000);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (std::pair<uint64_t, uint8_t>{7000, 0x06}));
}

// A purge drops what the program could read and what sits in the adapter,
// not what is still on its way.
TEST(UsbAdapter, ClearDropsWhatArrivedOnly) {
  Line line(withAdapter(4));
  line.adapter.write({0x7F}, 0);
  line.adapter.clear(2 * line.byteUs());  // "Q" is in the adapter, "MRX" on the line
  const auto got = line.readAll(2 * line.byteUs(), 10'000);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (std::pair<uint64_t, uint8_t>{4000, 'M'}));
}

TEST(UsbAdapter, SettingsKeys) {
  MachineConfig config;
  std::string error;
  for (const auto& [key, value] :
       std::vector<std::pair<std::string, std::string>>{{"LatencyTimerMs", "16"},  {"DoubledReplyAtBlock", "3"},
                                                        {"DoubledReplyMs", "5"},   {"GlitchAtBlock", "4"},
                                                        {"GlitchAfterUs", "250"},  {"GlitchAtMs", "900"},
                                                        {"GlitchByte", "0x15"},    {"HeldReplyAtBlock", "6"},
                                                        {"HeldReplyMs", "30"}}) {
    EXPECT_TRUE(applySetting(config, key, value, error)) << key << ": " << error;
  }
  const AdapterConfig& a = config.adapter;
  EXPECT_EQ(a.latencyTimerMs, 16u);
  EXPECT_EQ(a.doubledReplyAtBlock, 3);
  EXPECT_EQ(a.doubledReplyMs, 5u);
  EXPECT_EQ(a.glitchAtBlock, 4);
  EXPECT_EQ(a.glitchAfterUs, 250u);
  EXPECT_EQ(a.glitchAtMs, 900u);
  EXPECT_EQ(a.glitchByte, 0x15);
  EXPECT_EQ(a.heldReplyAtBlock, 6);
  EXPECT_EQ(a.heldReplyMs, 30u);
  EXPECT_FALSE(applySetting(config, "LatencyTimerMs", "256", error)) << "no adapter waits longer than 255 ms";
  EXPECT_FALSE(applySetting(config, "GlitchByte", "256", error));
  EXPECT_FALSE(applySetting(config, "HeldReplyAtBlock", "-1", error));
}

}  // namespace
}  // namespace veltrin::sim
