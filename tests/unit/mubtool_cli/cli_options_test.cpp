// mubtool identify/upgrade options, outcome names and the summary texts.
#include <gtest/gtest.h>

#include "tools/cli_options.h"
#include "tools/exit_codes.h"
#include "tools/run_report.h"
#include "tools/run_notes.h"
#include "tools/tool_version.h"

namespace veltrin::mubtool {
namespace {

// Copies C strings into the vector of std::string that parseMachineOptions takes.
std::vector<std::string> words(std::initializer_list<const char*> list) { return {list.begin(), list.end()}; }

// The stored value is the rate's position in the tool's list, not the rate itself: 4800 is 0 and
// 115200 is 7, and leaving out --baud gives 3, the same as 38400.
TEST(MachineOptions, BaudRatesMapToTheListIndex) {
  struct Case {
    const char* baud;
    int index;
  } const cases[] = {{"4800", 0}, {"38400", 3}, {"51200", 4}, {"102400", 6}, {"115200", 7}};
  for (const Case& c : cases) {
    MachineCommandOptions o;
    std::string error;
    ASSERT_TRUE(parseMachineOptions(words({"identify", "--port", "COM3", "--baud", c.baud}), MachineCommandKind::Identify, o, error))
        << error;
    EXPECT_EQ(o.run.baudIndex, c.index) << c.baud;
  }
  MachineCommandOptions o;
  std::string error;
  ASSERT_TRUE(parseMachineOptions(words({"identify", "--port", "COM3"}), MachineCommandKind::Identify, o, error));
  EXPECT_EQ(o.run.baudIndex, 3) << "38400 without --baud";
}

// --port may repeat for upgrade, and each value is kept in order; --connect-timeout is given in
// seconds and stored in milliseconds, so 5 becomes 5000.
TEST(MachineOptions, UpgradeTakesPortsFlagsAndOnePackage) {
  MachineCommandOptions o;
  std::string error;
  ASSERT_TRUE(parseMachineOptions(words({"upgrade", "p.mub", "--port", "/dev/ttyUSB0", "--port", "/dev/pts/4",
                                         "--allow-older", "--log", "a.log", "--json", "--connect-timeout", "5"}),
                                  MachineCommandKind::Upgrade, o, error))
      << error;
  EXPECT_EQ(o.packagePath, "p.mub");
  EXPECT_EQ(o.ports, words({"/dev/ttyUSB0", "/dev/pts/4"}));
  EXPECT_TRUE(o.run.answers.allowOlder);
  // --allow-older sets only its own answer, and the same-version answer stays off.
  EXPECT_FALSE(o.run.answers.allowSameVersion);
  EXPECT_EQ(o.logPath, "a.log");
  EXPECT_TRUE(o.json);
  EXPECT_EQ(o.run.connectTimeoutMs, 5000);
}

// A value may follow its option after '=', and "--" ends option parsing, so a later argument that
// starts with dashes is taken as the package path.
TEST(MachineOptions, InlineValuesAndTheEndOfOptions) {
  MachineCommandOptions o;
  std::string error;
  ASSERT_TRUE(parseMachineOptions(words({"upgrade", "--port=/dev/ttyUSB0", "--baud=115200", "--log=a=b.log",
                                         "--skip-current", "--verify", "--verify-timeout=90", "--", "--odd.mub"}),
                                  MachineCommandKind::Upgrade, o, error))
      << error;
  EXPECT_EQ(o.ports, words({"/dev/ttyUSB0"}));
  EXPECT_EQ(o.run.baudIndex, 7);
  EXPECT_EQ(o.logPath, "a=b.log") << "only the first = splits";
  EXPECT_EQ(o.packagePath, "--odd.mub") << "after --, an argument is a file name";
  EXPECT_TRUE(o.run.skipCurrent);
  EXPECT_TRUE(o.run.verify);
  // --verify-timeout is in seconds, so 90 becomes 90000 ms.
  EXPECT_EQ(o.run.verifyTimeoutMs, 90000);
  MachineCommandOptions d;
  ASSERT_TRUE(parseMachineOptions(words({"upgrade", "p.mub", "--port", "A"}), MachineCommandKind::Upgrade, d, error));
  // Without --verify-timeout the timeout is 60000 ms, and verification stays off unless --verify
  // is given.
  EXPECT_EQ(d.run.verifyTimeoutMs, 60000) << "default";
  EXPECT_FALSE(d.run.verify);
}

// Every list must be refused with an error text; the command kind is passed separately, so one
// flag can be valid for upgrade yet refused for identify or check.
TEST(MachineOptions, Rejections) {
  constexpr auto identify = MachineCommandKind::Identify;
  constexpr auto upgrade = MachineCommandKind::Upgrade;
  constexpr auto check = MachineCommandKind::Check;
  struct Case {
    std::vector<std::string> args;
    MachineCommandKind kind;
  } const cases[] = {
      {words({"identify"}), identify},                                         // no port
      {words({"identify", "--port"}), identify},                               // no value
      {words({"identify", "--port", "A", "--port", "B"}), identify},           // identify takes one
      {words({"identify", "--port", "A", "--baud", "12345"}), identify},       // not in the list
      {words({"identify", "--port", "A", "--baud", "-1"}), identify},
      {words({"identify", "--port", "A", "--allow-older"}), identify},         // upgrade's flag
      {words({"identify", "--port", "A", "--connect-timeout", "0"}), identify},
      {words({"upgrade", "--port", "A"}), upgrade},                            // no package
      {words({"upgrade", "p.mub", "q.mub", "--port", "A"}), upgrade},          // two packages
      {words({"upgrade", "p.mub", "--port", "A", "--port", "A"}), upgrade},    // one line, two sessions
      {words({"upgrade", "p.mub", "--port", "A", "--frobnicate"}), upgrade},
        {words({"upgrade", "p.mub", "--port=A", "--json=1"}), upgrade},     // a flag with a value
      {words({"upgrade", "p.mub", "--port", "A", "--skip-current", "--allow-older"}), upgrade},
      {words({"upgrade", "p.mub", "--port", "A", "--allow-same-version", "--skip-current"}), upgrade},
      {words({"upgrade", "p.mub", "--port", "A", "--verify-timeout=1"}), upgrade},  // shorter than the restart pause
      {words({"check", "p.mub", "--port", "A", "--allow-older"}), check},    // check asks nothing
      {words({"check", "p.mub", "--port", "A", "--log", "x"}), check},
      {words({"check", "--port", "A"}), check},                             // no package
      {words({"identify", "--port", "A", "--", "p.mub"}), identify},       // identify takes no file
};
  for (const Case& c : cases) {
    MachineCommandOptions o;
    std::string error;
    EXPECT_FALSE(parseMachineOptions(c.args, c.kind, o, error)) << testing::PrintToString(c.args);
    EXPECT_FALSE(error.empty());
  }
}

// resultLine joins the CRLF-separated lines with one space, drops the final line end and gives the
// text as UTF-8, though it was stored as GBK.
TEST(RunReportText, ResultOnOneLineAndOutcomeNames) {
  MachineReport r;
  r.resultText = "升级完成！\r\n耗时:1.5秒\r\n";  // narrow literals are GBK here
  EXPECT_EQ(resultLine(r), reinterpret_cast<const char*>(u8"升级完成！ 耗时:1.5秒"));
  EXPECT_STREQ(outcomeName(kExitSuccess), "completed");
  EXPECT_STREQ(outcomeName(kExitDeviceLost), "device-lost");
  EXPECT_STREQ(outcomeName(kExitPortInUse), "port-in-use");
}

TEST(RunReportText, AReportNoRunFilledIsNeverASuccess) {
  // A default-built report must not claim success, so a run that stops before setting exitCode is
  // reported as failed.
  EXPECT_NE(MachineReport{}.exitCode, kExitSuccess);
}

// A port that never opened: every machine field is null, the detail's backslashes are doubled
// again by JSON escaping, elapsed 0.25 is written with one decimal as 0.2, and port-in-use is exit
// code 11.
TEST(RunReportText, JsonOfAMachineNeverIdentified) {
  MachineReport r;
  r.port = "COM9";
  r.exitCode = kExitPortInUse;
  r.detail = "Error 5: CreateFile \\\\.\\COM9";
  r.elapsedSeconds = 0.25;
  EXPECT_EQ(reportJson(r, MachineCommandKind::Upgrade),
            "{\"port\": \"COM9\", \"machine\": null, \"result\": \"port-in-use\", \"exit_code\": 11, \"message\": \"\", "
            "\"detail\": \"Error 5: CreateFile \\\\\\\\.\\\\COM9\", \"elapsed_s\": 0.2, \"frames_resent\": 0, "
            "\"reply_latency_ms\": null, \"verified\": null, \"machine_after\": null, \"tool_version\": \"" +
                std::string(toolVersion()) + "\"}\n");
}

}  // namespace
}  // namespace veltrin::mubtool

namespace veltrin::mubtool {
namespace {

// The notes after the results: the latency hint from 4 ms on, the system's
// reason only for a port that never opened, the loader and permission hints.
TEST(RunNotes, SayWhatTheUserCanDo) {
  // expected is looked for as a part of the notes; when it is empty, the notes as a whole must be
  // empty.
  struct Case {
    const char* what;
    MachineReport report;
    const char* expected;  // a part of the notes, or "" for none
  };
  MachineReport slow, quick, refused, stale, loader;
  // Every report gets the same one-letter port, so the expected texts can name it as P.
  for (MachineReport* r : {&slow, &quick, &refused, &stale, &loader}) r->port = std::string(1, 'P');
  slow.exitCode = quick.exitCode = kExitSuccess;
  slow.identified = quick.identified = true;
  // slow and quick sit just either side of the hint threshold; the hint prints the median with one
  // decimal.
  slow.replyLatencyMs = 4.0;
  quick.replyLatencyMs = 3.9;
  refused.detail = stale.detail = "Error 13: open /dev/ttyUSB0 (Permission denied)";
  refused.exitCode = stale.exitCode = kExitConnectionFailed;
  // refused and stale hold the same permission error text, but only refused keeps openFailure set
  // and stays unidentified, so only it gets the system reason and the dialout hint.
  refused.openFailure = OpenFailure::PermissionDenied;
  stale.identified = true;  // an earlier failed open, then the machine answered
  loader.exitCode = kExitCommunicationFailed;
  loader.identified = true;
  // A failed run that left the machine in its loader must bring the power-cycle hint.
  loader.leftInLoader = true;
  const Case cases[] = {
      {"slow replies", slow, "replies took 4.0 ms (median)"},
      {"quick replies", quick, ""},
      {"permission", refused, "(Permission denied)\nmubtool: P: permission denied: add the user to the dialout group"},
      {"reason of an open that later worked", stale, ""},
      {"loader", loader, "switch it off and on before retrying"},
  };
  for (const Case& c : cases) {
    // runNotes takes a list of reports, and each case passes just one.
    const std::string notes = runNotes({c.report});
    if (*c.expected == '\0') EXPECT_EQ(notes, "") << c.what;
    else EXPECT_NE(notes.find(c.expected), std::string::npos) << c.what << ": " << notes;
  }
}

}  // namespace
}  // namespace veltrin::mubtool
