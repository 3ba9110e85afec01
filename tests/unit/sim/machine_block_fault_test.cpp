// Data-frame faults of the loader and of the line between it and the host:
// what the loader flashes and what reaches the host.
#include <gtest/gtest.h>

#include <algorithm>

#include "sim/machine_model.h"
#include "wire.h"

namespace veltrin::sim {
namespace {

using testing::dataFrame;
using testing::identityFrame;
using testing::patternImage;
using testing::sampleMachine;
using testing::Wire;

// Ten seconds in microseconds, passed to collect wherever a reply may be held back, as with
// LateReply, so that reply is still gathered.
constexpr uint64_t kLongQuietUs = 10'000'000;

// A machine whose loader has asked its three questions and sent 'C'.
struct ReadyLoader {
  // Sending 0x5E starts the loader. Each collect drains the loader's question before the matching
  // identity frame goes out, and the last collect takes the 'C'.
  explicit ReadyLoader(MachineConfig config) : machine(std::move(config)), wire{machine} {
    wire.send({0x5E});
    wire.collect();
    for (const char* text : {"PKG-M", "PKG-P", "PKG-F"}) {
      wire.send(identityFrame(text));
      wire.collect();
    }
  }
  // Declared before wire, which is built from it. Members initialize in declaration order, so
  // swapping the two would hand Wire an unconstructed machine.
  MachineModel machine;
  Wire wire;
};

// The fault position counts flash block positions from 1, not frames; a position moves on only
// when a block is written there.
MachineConfig withFault(BlockFault fault, int32_t at) {
  MachineConfig config = sampleMachine();
  config.faults.block = fault;
  config.faults.blockAt = at;
  return config;
}

// Blocks are 128 bytes, so this is the first blocks * 128 bytes of the image.
Bytes firstBlocks(const Bytes& image, size_t blocks) {
  return Bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(blocks * 128));
}

// The fault sits on the second block. Nak, NoReply, Cancel, Eot and LostFrame leave block 2
// unwritten. The reply faults (LostReply, LateReply, GarbledReply, DuplicateReply) write it but
// change what the host gets. Only LostFrame leaves no frame record.
TEST(MachineBlockFaults, EachFaultDecidesWhatIsFlashedAndWhatReachesTheHost) {
  const Bytes image = patternImage(2);
  const struct {
    BlockFault fault;
    Bytes reachesHost;
    size_t flashedBlocks;  // after blocks 1 and 2, the fault on block 2
    size_t framesSeen;
  } cases[] = {
      {BlockFault::None, {0x06}, 2, 2},
      {BlockFault::Nak, {0x15}, 1, 2},
      {BlockFault::NoReply, {}, 1, 2},
      {BlockFault::Cancel, {0x18}, 1, 2},
      {BlockFault::Eot, {0x04}, 1, 2},
      {BlockFault::LostFrame, {}, 1, 1},
      {BlockFault::LostReply, {}, 2, 2},
      {BlockFault::LateReply, {0x06}, 2, 2},
      {BlockFault::GarbledReply, {MachineModel::garbled(0x06)}, 2, 2},
      {BlockFault::DuplicateReply, {0x06, 0x06}, 2, 2},
  };
  for (const auto& c : cases) {
    const char* name = blockFaultName(c.fault);
    ReadyLoader f(withFault(c.fault, 2));
    f.wire.send(dataFrame(1, image, 0));
    // Block 1 carries no fault, so it is always answered with 0x06.
    EXPECT_EQ(f.wire.collect(), Bytes{0x06}) << name;
    f.wire.send(dataFrame(2, image, 1));
    // The long quiet time lets the LateReply case's delayed 0x06 arrive.
    EXPECT_EQ(f.wire.collect(kLongQuietUs), c.reachesHost) << name;
    EXPECT_EQ(f.machine.flashImage(), firstBlocks(image, c.flashedBlocks)) << name;
    EXPECT_EQ(f.machine.dataFrames().size(), c.framesSeen) << name;
    // LostFrame leaves a single record, so index 1 exists only in the other cases.
    if (c.framesSeen == 2) {
      EXPECT_EQ(f.machine.dataFrames()[1].fault, c.fault) << name;
    }
  }
}

TEST(MachineBlockFaults, LostFrameLeavesNoTraceInTheLoader) {
  ReadyLoader f(withFault(BlockFault::LostFrame, 1));
  const size_t before = f.machine.receivedLog().size();
  const Bytes image = patternImage(1);
  f.wire.send(dataFrame(1, image, 0));
  // The lost frame never reached the loader: the received log did not grow, and only the
  // lost-frame counter moved.
  EXPECT_EQ(f.machine.receivedLog().size(), before);
  EXPECT_EQ(f.machine.lostFrames(), 1u);
  // The same frame again, now delivered, lands at block 1.
  f.wire.send(dataFrame(1, image, 0));
  EXPECT_EQ(f.wire.collect(), Bytes{0x06});
  EXPECT_EQ(f.machine.flashImage(), image);
}

TEST(MachineBlockFaults, LateReplyComesItsDelayAfterTheFlashDelay) {
  MachineConfig config = withFault(BlockFault::LateReply, 1);
  config.faults.lateReplyMs = 1500;
  config.flashWriteDelayUs = 2000;
  ReadyLoader f(config);
  f.wire.send(dataFrame(1, patternImage(1), 0));
  // Right after send, nowUs is the frame's arrival. The reply then waits 2000 us of flash write,
  // plus 1500 ms = 1'500'000 us of late delay, plus one byte's wire time.
  EXPECT_EQ(f.machine.nextByteTimeUs(), f.wire.nowUs + 2000 + 1'500'000 + f.machine.wireTimeUs(1));
}

// garbled must map each of the 256 byte values to something other than itself and outside the
// loader's reply and request codes, so a garbled reply can never pass for a real one.
TEST(MachineBlockFaults, AGarbledReplyIsNeverOneOfTheLoadersCodes) {
  const uint8_t codes[] = {0x06, 0x15, 0x18, 0x04, 'C', 'M', 'P', 'F'};
  for (int b = 0; b < 256; ++b) {
    const uint8_t g = MachineModel::garbled(static_cast<uint8_t>(b));
    EXPECT_EQ(std::count(std::begin(codes), std::end(codes), g), 0) << b;
    EXPECT_NE(g, b);
  }
}

// Block 2 is refused once and the host resends it under number 3, then sends block 3 as number 4.
// No number repeats, so both loader kinds end up flashing all three blocks.
TEST(MachineBlockFaults, ResendAfterNakCompletesTheImageForBothLoaderKinds) {
  for (LoaderKind loader : {LoaderKind::IgnoresNumbers, LoaderKind::DropsRepeats}) {
    MachineConfig config = withFault(BlockFault::Nak, 2);
    config.loader = loader;
    ReadyLoader f(config);
    const Bytes image = patternImage(3);
    const std::pair<uint8_t, size_t> frames[] = {{1, 0}, {2, 1}, {3, 1}, {4, 2}};  // a refused block goes again under the next number
    for (const auto& [number, block] : frames) {
      f.wire.send(dataFrame(number, image, block));
      f.wire.collect();
    }
    EXPECT_EQ(f.machine.flashImage(), image) << static_cast<int>(loader);
  }
}

TEST(MachineBlockFaults, LostReplyThenRepeatDiffersByLoaderKind) {
  // A host that sends a block again under the same number after a lost
  // reply: the dropsRepeats loader keeps one copy, the other flashes two.
  const Bytes image = patternImage(2);
  const struct {
    LoaderKind loader;
    Bytes flash;
  } cases[] = {
      {LoaderKind::DropsRepeats, image},
      {LoaderKind::IgnoresNumbers, [&] {
         // IgnoresNumbers writes the repeat as a new block, so its flash holds block 1, block 1
         // again, then block 2.
         Bytes twice = firstBlocks(image, 1);
         twice.insert(twice.end(), image.begin(), image.begin() + 128);
         const Bytes second(image.begin() + 128, image.end());
         twice.insert(twice.end(), second.begin(), second.end());
         return twice;
       }()},
  };
  for (const auto& c : cases) {
    MachineConfig config = withFault(BlockFault::LostReply, 1);
    config.loader = c.loader;
    ReadyLoader f(config);
    f.wire.send(dataFrame(1, image, 0));
    // LostReply: the block is flashed, but no reply reaches the host.
    EXPECT_TRUE(f.wire.collect().empty());
    f.wire.send(dataFrame(1, image, 0));
    // Both kinds answer the repeat with 0x06; only IgnoresNumbers writes it a second time.
    EXPECT_EQ(f.wire.collect(), Bytes{0x06});
    f.wire.send(dataFrame(2, image, 1));
    EXPECT_EQ(f.wire.collect(), Bytes{0x06});
    EXPECT_EQ(f.machine.flashImage(), c.flash) << static_cast<int>(c.loader);
  }
}

// Frame 1 hits the NAK at position 1 and frame 2 refills that same position. The DuplicateReply
// set for position 2 therefore falls on frame 3, and the Cancel at position 3 on frame 4.
TEST(MachineBlockFaults, SeveralFixedFaultsEachHitTheirBlock) {
  MachineConfig config = withFault(BlockFault::Nak, 1);
  config.faults.moreBlockFaults = {{BlockFault::DuplicateReply, 2, 1}, {BlockFault::Cancel, 3, 1}};
  ReadyLoader f(config);
  const Bytes image = patternImage(3);
  const std::pair<size_t, Bytes> steps[] = {{0, {0x15}}, {0, {0x06}}, {1, {0x06, 0x06}}, {2, {0x18}}};
  uint8_t number = 0;
  for (const auto& [block, reply] : steps) {
    f.wire.send(dataFrame(++number, image, block));
    EXPECT_EQ(f.wire.collect(), reply) << int(number);
  }
  // Only blocks 1 and 2 are written; the cancelled third block is not.
  EXPECT_EQ(f.machine.flashImage(), firstBlocks(image, 2));
}

// Sends one block 200 times under numbers 1 to 200 and records each frame's fault. It records
// LostFrame when no new frame record appeared. The long quiet time lets delayed replies drain
// before the next frame goes out.
std::vector<BlockFault> faultsOfARun(uint64_t seed, uint32_t ratePerMille, std::vector<BlockFault> kinds) {
  MachineConfig config = sampleMachine();
  config.faults.faultSeed = seed;
  config.faults.faultRatePerMille = ratePerMille;
  config.faults.faultKinds = std::move(kinds);
  ReadyLoader f(config);
  const Bytes image = patternImage(1);
  std::vector<BlockFault> faults;
  for (int i = 0; i < 200; ++i) {
    const size_t seen = f.machine.dataFrames().size();
    f.wire.send(dataFrame(static_cast<uint8_t>(i + 1), image, 0));
    f.wire.collect(kLongQuietUs);
    faults.push_back(f.machine.dataFrames().size() == seen ? BlockFault::LostFrame
                                                           : f.machine.dataFrames().back().fault);
  }
  return faults;
}

TEST(MachineBlockFaults, RandomFaultsFollowTheSeedRateAndKinds) {
  // A default config's fault kinds serve as the full list.
  const std::vector<BlockFault> all = MachineConfig{}.faults.faultKinds;
  const auto a = faultsOfARun(42, 250, all);
  EXPECT_EQ(a, faultsOfARun(42, 250, all)) << "same seed, same faults";
  EXPECT_NE(a, faultsOfARun(43, 250, all));
  const auto hits = std::count_if(a.begin(), a.end(), [](BlockFault k) { return k != BlockFault::None; });
  // At 250 per mille, 200 frames give about 50 hits on average; the range 20 to 90 leaves room for
  // the seeded spread.
  EXPECT_GT(hits, 20);
  EXPECT_LT(hits, 90);
  for (BlockFault kind : all) EXPECT_NE(std::count(a.begin(), a.end(), kind), 0) << blockFaultName(kind);

  // Rate 0 never injects a fault, while rate 1000 with a single kind injects that kind on every
  // frame.
  const auto none = faultsOfARun(42, 0, all);
  EXPECT_EQ(std::count(none.begin(), none.end(), BlockFault::None), 200);
  const auto onlyLate = faultsOfARun(7, 1000, {BlockFault::LateReply});
  EXPECT_EQ(std::count(onlyLate.begin(), onlyLate.end(), BlockFault::LateReply), 200);
}

TEST(MachineCableFaults, UnplugAtTheNthByteLosesThatByteAndWhatFollows) {
  MachineConfig config = sampleMachine();
  std::string error;
  // "03" reads as decimal 3 and the byte count starts at 1, so the cable goes with the third byte
  // sent.
  ASSERT_TRUE(applySetting(config, "unplugOn", "byte", error));
  ASSERT_TRUE(applySetting(config, "unplugAt", "03", error));
  ASSERT_TRUE(applySetting(config, "replugAfterMs", "200", error));
  MachineModel m(config);
  Wire w{m};
  w.send(toBytes("QM"));
  w.send(toBytes("RX"));  // R is the third byte: the cable goes with it
  EXPECT_TRUE(w.collect().empty());
  // Only Q and M reached the machine; R and X were lost with the cable.
  EXPECT_EQ(m.receivedLog(), toBytes("QM"));
  EXPECT_FALSE(m.plugged(w.nowUs));
  // The 200 ms replug delay is 200'000 us.
  w.wait(200'000);
  EXPECT_TRUE(m.plugged(w.nowUs));
  w.send({0x7F});
  EXPECT_EQ(w.collect(), toBytes("QMRX")) << "only once";
}

TEST(MachineCableFaults, StrayBytesComeUnaskedAtPowerOnAndAfterEveryReplug) {
  MachineConfig config = sampleMachine();
  config.faults.strayBytes = "\x06\x15";
  config.faults.plugInAtMs = 100;
  MachineModel m(config);
  Wire w{m};
  // Power-on is at 100 ms = 100'000 us, so asking at 99'999 us gets nothing.
  EXPECT_TRUE(m.transmit(8, 99'999).empty()) << "not before power-on";
  w.nowUs = 100'000;
  EXPECT_EQ(w.collect(), (Bytes{0x06, 0x15}));
  m.unplugFor(w.nowUs, 50'000);
  w.wait(50'000);
  EXPECT_EQ(m.openBridge(w.nowUs), 0u);
  // After the 50 ms unplug the stray bytes are sent again unasked, before the host's 0x7F gets its
  // normal answer.
  EXPECT_EQ(w.collect(), (Bytes{0x06, 0x15}));
  w.send({0x7F});
  EXPECT_EQ(w.collect(), toBytes("QMRX"));
}

}  // namespace
}  // namespace veltrin::sim
