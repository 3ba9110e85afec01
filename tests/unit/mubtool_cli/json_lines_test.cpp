// upgrade --json's stream: progress only while a machine transfers, only
// when its percent moved, and never after the machine's result.
#include <gtest/gtest.h>

#include "tools/json_lines.h"

namespace veltrin::mubtool {
namespace {

struct StreamFixture : ::testing::Test {
  std::vector<std::string> lines;
  JsonLinesStream stream{[this](const std::string& line) { lines.push_back(line); }, 1000};
  RunStatus a, b;
  std::vector<WatchedRun> runs{{"A", &a}, {"B", &b}};
};

TEST_F(StreamFixture, ProgressOnlyWhileTransferringAndWhenItMoved) {
  a.setPercent(5);  // still connecting
  stream.progress(runs);
  EXPECT_TRUE(lines.empty());
  a.setPhase(RunStatus::Phase::Transferring);
  a.setPercent(10);
  stream.progress(runs);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("{\"type\": \"progress\", \"port\": \"A\", \"percent\": 10, \"bytes_per_s\": ", 0), 0u)
      << lines[0];
  stream.progress(runs);  // the same percent
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(StreamFixture, NoProgressAfterTheResult) {
  b.setPhase(RunStatus::Phase::Transferring);
  b.setPercent(40);
  MachineReport report;
  report.port = "B";
  report.exitCode = kExitCommunicationFailed;
  stream.result(report);
  stream.progress(runs);  // the display thread's snapshot may still say 40 %
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("{\"type\": \"result\", \"port\": \"B\", ", 0), 0u) << lines[0];
}

}  // namespace
}  // namespace veltrin::mubtool
