// The machine's upgrade loader: identity questions, 'C', data frames, the
// end marker, and the faults it injects.
#include <gtest/gtest.h>

#include "sim/machine_model.h"
#include "wire.h"

namespace veltrin::sim {
namespace {

using testing::dataFrame;
using testing::identityFrame;
using testing::patternImage;
using testing::sampleMachine;
using testing::Wire;

// A host side that has answered the loader's three questions.
struct LoaderFixture {
  // machine is declared before wire, so it is built first and wire can bind to it.
  explicit LoaderFixture(MachineConfig config = sampleMachine()) : machine(config), wire{machine} {}

  // Sends 0x5E, then answers each of M, P and F only when it is the last byte heard. Otherwise it
  // returns early with whatever was heard, which shows where a loader stopped asking. The collect
  // after the F answer also picks up the start signal.
  Bytes startAndAnswer() {
    wire.send({0x5E});
    Bytes asked = wire.collect();
    const std::pair<uint8_t, std::string> answers[] = {{'M', "PKG-M"}, {'P', "PKG-P"}, {'F', "PKG-F"}};
    for (const auto& [request, text] : answers) {
      if (asked.empty() || asked.back() != request) return asked;
      wire.send(identityFrame(text));
      const Bytes more = wire.collect();
      asked.insert(asked.end(), more.begin(), more.end());
    }
    return asked;
  }

  // Returns the single reply byte, or nullopt if the loader stayed silent; more than one byte
  // fails the check, and the first byte is returned.
  std::optional<uint8_t> sendBlock(uint8_t number, const Bytes& image, size_t block) {
    wire.send(dataFrame(number, image, block));
    const Bytes reply = wire.collect();
    if (reply.empty()) return std::nullopt;
    EXPECT_EQ(reply.size(), 1u);
    return reply[0];
  }

  MachineModel machine;
  Wire wire;
};

TEST(MachineLoader, AsksIdentityThenSignalsAndFlashesEveryAckedBlock) {
  LoaderFixture f;
  // The three identity requests, then the start signal 'C'.
  EXPECT_EQ(f.startAndAnswer(), toBytes("MPFC"));
  EXPECT_EQ(f.machine.loaderIdentity('M'), "PKG-M");
  EXPECT_EQ(f.machine.loaderIdentity('P'), "PKG-P");
  EXPECT_EQ(f.machine.loaderIdentity('F'), "PKG-F");

  const Bytes image = patternImage(3);
  // Block b goes under number b + 1.
  for (uint8_t b = 0; b < 3; ++b) EXPECT_EQ(f.sendBlock(b + 1, image, b), 0x06);
  EXPECT_FALSE(f.machine.upgradeFinished());
  // 0x04 followed by three zero bytes is the end marker; after it the loader is finished and left.
  f.wire.send({0x04, 0x00, 0x00, 0x00});
  EXPECT_TRUE(f.machine.upgradeFinished());
  EXPECT_FALSE(f.machine.inLoader());
  EXPECT_EQ(f.machine.flashImage(), image);
}

// A machine restarted into its new firmware reports the version the loader
// was sent; one told to keep its version (or left mid-transfer) does not.
TEST(MachineLoader, SoftwareVersionAfterAnUpgrade) {
  // adopts decides whether the restarted machine takes the 'F' identity text as its software
  // version; endMarker decides whether the transfer was closed.
  const struct {
    bool adopts;
    bool endMarker;
    const char* expected;
  } cases[] = {{true, true, "PKG-F"}, {false, true, "1.0"}, {true, false, "1.0"}};
  for (const auto& c : cases) {
    MachineConfig config = sampleMachine();
    config.softwareVersion = "1.0";
    config.adoptsPackageVersion = c.adopts;
    LoaderFixture f(config);
    ASSERT_EQ(f.startAndAnswer(), toBytes("MPFC"));
    const Bytes image = patternImage(1);
    ASSERT_EQ(f.sendBlock(1, image, 0), 0x06);
    if (!c.endMarker) {  // still in the loader, where an identity request would be data
      EXPECT_EQ(f.machine.config().softwareVersion, c.expected);
      continue;
    }
    f.wire.send({0x04, 0x00, 0x00, 0x00});
    // Back outside the loader, "F" is an identity request, answered with the version wrapped as an
    // identity frame.
    f.wire.send(toBytes("F"));
    EXPECT_EQ(f.wire.collect(), identityFrame(c.expected)) << c.adopts;
  }
}

TEST(MachineLoader, RejectedIdentityFrameIsAskedAgainAndKept) {
  LoaderFixture f;
  f.wire.send({0x5E});
  EXPECT_EQ(f.wire.collect(), toBytes("M"));
  Bytes bad = identityFrame("PKG-M");
  // Flipping the last byte breaks the frame, so the loader asks for 'M' again.
  bad.back() ^= 0xFF;
  f.wire.send(bad);
  EXPECT_EQ(f.wire.collect(), toBytes("M"));
  f.wire.send(identityFrame("PKG-M"));
  EXPECT_EQ(f.wire.collect(), toBytes("P"));

  // Both frames are logged in arrival order, the refused one first; 'P' has no answer yet.
  const auto& frames = f.machine.loaderIdentityFrames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].frame, bad);
  EXPECT_FALSE(frames[0].accepted);
  EXPECT_TRUE(frames[1].accepted);
  EXPECT_EQ(f.machine.loaderIdentity('M'), "PKG-M");
  EXPECT_FALSE(f.machine.loaderIdentity('P').has_value());
}

TEST(MachineLoader, EmptyIdentityTextIsAccepted) {
  LoaderFixture f;
  f.wire.send({0x5E});
  f.wire.collect();
  // An identity frame with empty text, given byte by byte; it is accepted and the loader moves on
  // to 'P'.
  f.wire.send({0x01, 0xA5, 0x00, 0x00, 0x00});
  EXPECT_EQ(f.wire.collect(), toBytes("P"));
  EXPECT_EQ(f.machine.loaderIdentity('M'), "");
}

TEST(MachineLoader, BrokenDataFramesAreRefusedAndNotFlashed) {
  const Bytes image = patternImage(2);
  Bytes badSum = dataFrame(1, image, 0);
  // Byte 131 follows the three leading bytes and 128 data bytes. Below, byte 2 (the number's
  // complement) is zeroed and the leading byte 0 is changed.
  badSum[131] ^= 0x01;
  Bytes badComplement = dataFrame(1, image, 0);
  badComplement[2] = 0x00;
  Bytes badSoh = dataFrame(1, image, 0);
  badSoh[0] = 0x02;
  const struct {
    const char* name;
    Bytes frame;
  } cases[] = {
      {"checksum", badSum},
      {"complement", badComplement},
      {"SOH", badSoh},
  };
  for (const auto& c : cases) {
    LoaderFixture f;
    f.startAndAnswer();
    f.wire.send(c.frame);
    // Each broken frame gets 0x15, is logged as invalid and writes nothing.
    EXPECT_EQ(f.wire.collect(), Bytes{0x15}) << c.name;
    EXPECT_TRUE(f.machine.flashImage().empty()) << c.name;
    ASSERT_EQ(f.machine.dataFrames().size(), 1u);
    EXPECT_FALSE(f.machine.dataFrames()[0].valid) << c.name;
  }
}

TEST(MachineLoader, EachLoaderKindTakesFramesWhateverTheirNumberExceptARepeat) {
  // Numbers the second frame may carry after the first went as number 1: a
  // skip, a step back to zero, and the same number again.
  const Bytes image = patternImage(2);
  const struct {
    const char* name;
    LoaderKind loader;
    uint8_t secondNumber;
    bool secondFlashed;
  } cases[] = {
      {"ignoresNumbers, skip", LoaderKind::IgnoresNumbers, 7, true},
      {"ignoresNumbers, zero", LoaderKind::IgnoresNumbers, 0, true},
      {"ignoresNumbers, repeat", LoaderKind::IgnoresNumbers, 1, true},
      {"dropsRepeats, skip", LoaderKind::DropsRepeats, 7, true},
      {"dropsRepeats, zero", LoaderKind::DropsRepeats, 0, true},
      {"dropsRepeats, repeat", LoaderKind::DropsRepeats, 1, false},
  };
  for (const auto& c : cases) {
    MachineConfig config = sampleMachine();
    config.loader = c.loader;
    LoaderFixture f(config);
    f.startAndAnswer();
    // The first frame, number 1, is taken by both kinds.
    EXPECT_EQ(f.sendBlock(1, image, 0), 0x06) << c.name;
    EXPECT_EQ(f.sendBlock(c.secondNumber, image, 1), 0x06) << c.name;
    const auto& frames = f.machine.dataFrames();
    ASSERT_EQ(frames.size(), 2u) << c.name;
    EXPECT_EQ(frames[1].flashed, c.secondFlashed) << c.name;
    EXPECT_EQ(frames[1].repeatDropped, !c.secondFlashed) << c.name;
    // A dropped repeat leaves only the first 128 bytes in flash.
    const Bytes expected = c.secondFlashed ? image : Bytes(image.begin(), image.begin() + 128);
    EXPECT_EQ(f.machine.flashImage(), expected) << c.name;
  }
}

// With blockAttempts 2, flash position 2 refuses two frames, and the third frame aimed there is
// taken. The positions therefore read 1, 2, 2, 2, 3 while the numbers run 1 to 5.
TEST(MachineLoader, RepeatAfterNakCarriesTheNextNumberAndLandsAtTheSameOffset) {
  MachineConfig config = sampleMachine();
  config.faults.block = BlockFault::Nak;
  config.faults.blockAt = 2;
  config.faults.blockAttempts = 2;
  LoaderFixture f(config);
  f.startAndAnswer();
  const Bytes image = patternImage(3);
  EXPECT_EQ(f.sendBlock(1, image, 0), 0x06);
  EXPECT_EQ(f.sendBlock(2, image, 1), 0x15);
  EXPECT_EQ(f.sendBlock(3, image, 1), 0x15);
  EXPECT_EQ(f.sendBlock(4, image, 1), 0x06);
  EXPECT_EQ(f.sendBlock(5, image, 2), 0x06);
  EXPECT_EQ(f.machine.flashImage(), image);
  std::vector<uint32_t> flashBlocks;
  for (const auto& r : f.machine.dataFrames()) flashBlocks.push_back(r.flashBlock);
  // flashBlock counts from 1 and stays put until a block is written there.
  EXPECT_EQ(flashBlocks, (std::vector<uint32_t>{1, 2, 2, 2, 3}));
}

TEST(MachineLoader, NoReplyLeavesTheBlockUnwrittenSoTheRepeatFillsIt) {
  MachineConfig config = sampleMachine();
  config.faults.block = BlockFault::NoReply;
  config.faults.blockAt = 2;
  LoaderFixture f(config);
  f.startAndAnswer();
  const Bytes image = patternImage(2);
  EXPECT_EQ(f.sendBlock(1, image, 0), 0x06);
  // NoReply writes nothing and sends nothing back.
  EXPECT_EQ(f.sendBlock(2, image, 1), std::nullopt);
  EXPECT_EQ(f.sendBlock(3, image, 1), 0x06) << "next number, same bytes";
  EXPECT_EQ(f.machine.flashImage(), image);
}

TEST(MachineLoader, HostThatSkipsBytesAfterNoReplyLeavesAWrongImage) {
  // A host that moves on to the next 128 bytes after a silent block: the
  // loader flashes them where the silent block belonged, so the images differ.
  MachineConfig config = sampleMachine();
  config.faults.block = BlockFault::NoReply;
  config.faults.blockAt = 1;
  LoaderFixture f(config);
  f.startAndAnswer();
  const Bytes image = patternImage(2);
  // Block 0's bytes are never written, so block 1's bytes land in the first flash position.
  EXPECT_EQ(f.sendBlock(1, image, 0), std::nullopt);
  EXPECT_EQ(f.sendBlock(2, image, 1), 0x06);
  EXPECT_NE(f.machine.flashImage(), image);
}

TEST(MachineLoader, BlockFaultsAnswerWithTheirCode) {
  const struct {
    const char* name;
    BlockFault fault;
    uint8_t reply;
  } cases[] = {{"nak", BlockFault::Nak, 0x15}, {"cancel", BlockFault::Cancel, 0x18}, {"eot", BlockFault::Eot, 0x04}};
  for (const auto& c : cases) {
    MachineConfig config = sampleMachine();
    config.faults.block = c.fault;
    config.faults.blockAt = 1;
    LoaderFixture f(config);
    f.startAndAnswer();
    EXPECT_EQ(f.sendBlock(1, patternImage(1), 0), c.reply) << c.name;
    // Nak, Cancel and Eot each refuse the block outright, so flash stays empty.
    EXPECT_TRUE(f.machine.flashImage().empty()) << c.name;
  }
}

TEST(MachineLoader, BlockNumbersWrapFrom255ToZero) {
  LoaderFixture f;
  f.startAndAnswer();
  // 258 blocks take the numbers past 255. The frame at index 255 carries (255 + 1) mod 256 = 0,
  // and numbers 1 and 2 come round again.
  const size_t blocks = 258;
  const Bytes image = patternImage(blocks);
  for (size_t b = 0; b < blocks; ++b) {
    ASSERT_EQ(f.sendBlock(static_cast<uint8_t>(b + 1), image, b), 0x06) << b;
  }
  EXPECT_EQ(f.machine.dataFrames()[255].blockNumber, 0);
  EXPECT_EQ(f.machine.flashImage(), image);
}

TEST(MachineLoader, FlashDelayHoldsTheReply) {
  MachineConfig config = sampleMachine();
  config.flashWriteDelayUs = 7000;
  LoaderFixture f(config);
  f.startAndAnswer();
  f.wire.send(dataFrame(1, patternImage(1), 0));
  const uint64_t arrived = f.wire.nowUs;
  // The reply goes out after the 7000 us flash delay and then takes one byte's wire time.
  EXPECT_EQ(f.machine.nextByteTimeUs(), arrived + 7000 + f.machine.wireTimeUs(1));
}

TEST(MachineLoader, WithoutStartSignalItStillTakesData) {
  MachineConfig config = sampleMachine();
  config.faults.noStartSignal = true;
  LoaderFixture f(config);
  // No 'C' follows the F answer, yet the first block is still answered with 0x06.
  EXPECT_EQ(f.startAndAnswer(), toBytes("MPF"));
  EXPECT_EQ(f.sendBlock(1, patternImage(1), 0), 0x06);
}

TEST(MachineLoader, UnplugAtADataBlockDropsItAndStartsOverAfterReplug) {
  MachineConfig config = sampleMachine();
  config.faults.unplugOn = UnplugStep::DataBlock;
  config.faults.unplugAt = 2;
  config.faults.replugAfterMs = 100;
  LoaderFixture f(config);
  f.startAndAnswer();
  const Bytes image = patternImage(2);
  EXPECT_EQ(f.sendBlock(1, image, 0), 0x06);
  // Block 2 pulls the cable: no reply comes, and the machine reads as unplugged.
  EXPECT_EQ(f.sendBlock(2, image, 1), std::nullopt);
  EXPECT_FALSE(f.machine.plugged(f.wire.nowUs));
  // The 100 ms replug delay is 100000 us.
  f.wire.wait(100000);
  f.wire.send({0x7F});
  EXPECT_EQ(f.wire.collect(), toBytes("QMRX")) << "back in command mode";
  // Only the first block survives; after the replug the machine answers as outside the loader, and
  // the transfer is not resumed.
  EXPECT_EQ(f.machine.flashImage(), Bytes(image.begin(), image.begin() + 128));
}

}  // namespace
}  // namespace veltrin::sim
