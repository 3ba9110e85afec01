// The "key=value" settings that set up the simulated machine.
#include <gtest/gtest.h>

#include "core/bridge_api.h"
#include "sim/machine_config.h"

namespace veltrin::sim {
namespace {

// A backslash, x and exactly two hex digits give one byte, a zero byte included; a doubled
// backslash gives a single backslash.
TEST(MachineSettings, TextsTakeHexEscapesForGbkAndZeroBytes) {
  MachineConfig c;
  std::string error;
  ASSERT_TRUE(applySetting(c, "programNumber", "\\xB5\\xE3A\\x00B", error)) << error;
  // The literal is split after \xE3 because C++ would otherwise read \xE3A as one hex escape; the
  // explicit length 5 keeps the embedded zero byte.
  EXPECT_EQ(c.programNumber, std::string("\xB5\xE3" "A\0B", 5));
  ASSERT_TRUE(applySetting(c, "softwareVersion", "a\\\\b", error));
  EXPECT_EQ(c.softwareVersion, "a\\b");
}

TEST(MachineSettings, EachFaultKeyReachesItsField) {
  MachineConfig c;
  std::string error;
  const std::pair<const char*, const char*> settings[] = {
      {"companyCode", "ABCD"},        {"baudRate", "9600"},
      {"flashWriteDelayUs", "1500"},  {"silent", "1"},
      {"handshakeFault", "lowerCase"}, {"handshakeFaultOn", "code"},
      {"handshakeFaultAttempts", "9"}, {"wrongCode", "XYZW"},
      {"identityFault", "firstByte02"}, {"identityFaultOn", "F"},
      {"identityFaultAttempts", "-1"}, {"unplugOn", "block"},
      {"unplugAt", "7"},              {"replugAfterMs", "2500"},
      {"plugInAtMs", "1200"},         {"openFailureCode", "0xE0000012"},
      {"openFailures", "3"},          {"blockFault", "noReply"},
      {"blockFaultAt", "5"},          {"blockFaultAttempts", "4"},
      {"noStartSignal", "1"},         {"programNumberDelayUs", "150000"},
      {"hardwareVersionDelayUs", "0x10"}, {"softwareVersionDelayUs", "7"},
  };
  // Each pair is applied on its own, and every one must succeed before any field is checked.
  for (const auto& [key, value] : settings) {
    ASSERT_TRUE(applySetting(c, key, value, error)) << key << ": " << error;
  }
  const MachineFaults& f = c.faults;
  EXPECT_EQ(c.companyCode, "ABCD");
  EXPECT_EQ(c.baudRate, 9600u);
  EXPECT_EQ(c.flashWriteDelayUs, 1500u);
  // The three delay keys fill identityReplyDelayUs in the order program number, hardware version,
  // software version; "0x10" is read as 16.
  EXPECT_EQ(c.identityReplyDelayUs[0], 150000u);
  EXPECT_EQ(c.identityReplyDelayUs[1], 16u);
  EXPECT_EQ(c.identityReplyDelayUs[2], 7u);
  EXPECT_TRUE(f.silent);
  EXPECT_EQ(f.handshake, HandshakeFault::LowerCaseCode);
  EXPECT_EQ(f.handshakeOn, HandshakeTarget::Code);
  EXPECT_EQ(f.handshakeAttempts, 9);
  EXPECT_EQ(f.wrongCode, "XYZW");
  EXPECT_EQ(f.identity, IdentityFault::FirstByte02);
  EXPECT_EQ(f.identityOn, 'F');
  // An attempt count of -1 is stored as kAlways.
  EXPECT_EQ(f.identityAttempts, kAlways);
  EXPECT_EQ(f.unplugOn, UnplugStep::DataBlock);
  EXPECT_EQ(f.unplugAt, 7);
  EXPECT_EQ(f.replugAfterMs, 2500u);
  EXPECT_EQ(f.plugInAtMs, 1200u);
  // "0xE0000012" parses as hex and equals kBridgeDeviceInUse.
  EXPECT_EQ(f.openFailureCode, kBridgeDeviceInUse);
  EXPECT_EQ(f.openFailures, 3);
  EXPECT_EQ(f.block, BlockFault::NoReply);
  EXPECT_EQ(f.blockAt, 5);
  EXPECT_EQ(f.blockAttempts, 4);
  EXPECT_TRUE(f.noStartSignal);
}

// Each bad setting gets a fresh config. applySetting must return false, fill error and leave the
// config as it was. This is checked on programNumber and on baudRate's default of 38400, which the
// baudRate cases would otherwise change.
TEST(MachineSettings, RejectsUnknownKeysAndBadValuesWithoutChangingAnything) {
  // The cases cover an unknown key or word, and zero where a positive value is needed. They also
  // cover an empty value, "0x" with no digits, a sign or space before the digits, exponent form
  // and a twenty-digit overflow. The rest are a rate over 1000 per mille, a short hex escape, and
  // fault lists that are empty, end in a comma or name none.
  const std::pair<const char*, const char*> bad[] = {
      {"noSuchKey", "1"},          {"baudRate", "fast"},     {"baudRate", "0"},
      {"silent", "yes"},           {"unplugAt", "0"},        {"handshakeFault", "loud"},
      {"identityFaultOn", "X"},    {"programNumber", "\\xZZ"}, {"programNumber", "\\x4"},
      {"openFailures", "12abc"},   {"flashWriteDelayUs", ""},  {"unplugAt", "0x"},
      {"unplugAt", "+5"},          {"unplugAt", " 5"},        {"unplugAt", "0x0x1"},
      {"unplugAt", "1e3"},         {"blockFaultAttempts", "--1"}, {"faultRate", "1001"},
      {"faultKinds", "none"},      {"faultKinds", "lostFrame,"}, {"faultKinds", ""},
      {"blockFault", "lost"},      {"loader", "xmodem"},      {"strayBytes", "\\x0"},
      {"unplugAt", "99999999999999999999"},
  };
  for (const auto& [key, value] : bad) {
    MachineConfig c;
    c.programNumber = "keep";
    std::string error;
    EXPECT_FALSE(applySetting(c, key, value, error)) << key << "=" << value;
    EXPECT_FALSE(error.empty()) << key;
    EXPECT_EQ(c.programNumber, "keep");
    EXPECT_EQ(c.baudRate, 38400u);
  }
}

// A leading zero does not mean octal: "010" is 10 and "08" is 8. Only a 0x or 0X prefix switches
// to hex, and a leading minus is allowed.
TEST(MachineSettings, NumbersAreDecimalEvenWithALeadingZeroOrHexAfter0x) {
  const struct {
    const char* value;
    int32_t expected;
  } cases[] = {{"8", 8}, {"010", 10}, {"08", 8}, {"0", 0}, {"0x10", 16}, {"0X1f", 31}, {"-1", -1}};
  for (const auto& c : cases) {
    MachineConfig config;
    std::string error;
    ASSERT_TRUE(applySetting(config, "blockFaultAttempts", c.value, error)) << c.value << ": " << error;
    EXPECT_EQ(config.faults.blockAttempts, c.expected) << c.value;
  }
}

TEST(MachineSettings, DataFrameFaultKeysReachTheirFields) {
  MachineConfig c;
  std::string error;
  const std::pair<const char*, const char*> settings[] = {
      {"blockFault", "duplicateReply"}, {"lateReplyMs", "2500"},   {"faultSeed", "0x123456789"},
      {"faultRate", "250"},              {"faultKinds", "lostReply,eot"}, {"strayBytes", "\\x06A"},
      {"loader", "dropsRepeats"},        {"unplugOn", "byte"},
  };
  for (const auto& [key, value] : settings) {
    ASSERT_TRUE(applySetting(c, key, value, error)) << key << ": " << error;
  }
  EXPECT_EQ(c.faults.block, BlockFault::DuplicateReply);
  EXPECT_EQ(c.faults.lateReplyMs, 2500u);
  // The seed 0x123456789 needs more than 32 bits and is kept whole.
  EXPECT_EQ(c.faults.faultSeed, 0x123456789u);
  EXPECT_EQ(c.faults.faultRatePerMille, 250u);
  EXPECT_EQ(c.faults.faultKinds, (std::vector<BlockFault>{BlockFault::LostReply, BlockFault::Eot}));
  // Built as "\x06" plus "A" because the literal "\x06A" in C++ would be the single byte 0x6A.
  EXPECT_EQ(c.faults.strayBytes, std::string("\x06") + "A");
  EXPECT_EQ(c.loader, LoaderKind::DropsRepeats);
  EXPECT_EQ(c.faults.unplugOn, UnplugStep::Byte);
}

// Each name parses to a fault that blockFaultName spells back the same way, so parsing and naming
// agree.
TEST(MachineSettings, EveryBlockFaultNameReadsBackAsItself) {
  for (const char* name : {"none", "nak", "noReply", "cancel", "eot", "lostFrame", "lostReply", "lateReply",
                           "garbledReply", "duplicateReply"}) {
    MachineConfig c;
    std::string error;
    ASSERT_TRUE(applySetting(c, "blockFault", name, error)) << name;
    EXPECT_STREQ(blockFaultName(c.faults.block), name);
  }
}

}  // namespace
}  // namespace veltrin::sim
