// machine-sim's command line: the pacing flags beside the others.
#include "sim/machine-sim/options.h"

#include <gtest/gtest.h>

namespace veltrin::machinesim {
namespace {

// Each case gives an argument list, whether parseOptions should accept it, and the three settings
// it should then hold; for a rejected list those settings are never compared.
struct OptionsCase {
  std::vector<std::string> arguments;
  bool accepted;
  bool reportPacing;
  bool realtime;
  uint32_t baudRate;
};

TEST(MachineSimOptions, PacingFlagsTakeNoValueAndLeaveTheOthersAlone) {
  const std::vector<OptionsCase> cases = {
      {{}, true, false, false, kDefaultBaudRate},
      {{"--report-pacing"}, true, true, false, kDefaultBaudRate},
      {{"--realtime", "--baud", "115200"}, true, false, true, 115200},
      {{"--baud", "115200", "--report-pacing", "--realtime", "--set", "a=b"}, true, true, true, 115200},
      {{"--report-pacing=yes"}, false, false, false, kDefaultBaudRate},
      {{"--realtime", "--baud"}, false, false, true, kDefaultBaudRate},
  };
  for (const OptionsCase& c : cases) {
    Options options;
    std::string error;
    const std::string shown = ::testing::PrintToString(c.arguments);
    // ASSERT ends the whole test at the first case whose acceptance is wrong, so later cases go
    // unchecked until it passes; the parser's error text is printed alongside.
    ASSERT_EQ(parseOptions(c.arguments, options, error), c.accepted) << shown << ": " << error;
    // Acceptance and an empty error must agree both ways.
    EXPECT_EQ(error.empty(), c.accepted) << shown;
    if (!c.accepted) continue;
    EXPECT_EQ(options.reportPacing, c.reportPacing) << shown;
    EXPECT_EQ(options.realtime, c.realtime) << shown;
    EXPECT_EQ(options.baudRate, c.baudRate) << shown;
  }
}

}  // namespace
}  // namespace veltrin::machinesim
