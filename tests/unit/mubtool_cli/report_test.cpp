// `mubtool report` over the audit logs of two hosts: the latest result per
// machine by time, the counts, the machines still to do, and lines that are
// torn or foreign skipped without failing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/mubtool_commands.h"
#include "tools/report_campaign.h"
#include "tools/report_json.h"
#include "tools/report_log.h"

namespace veltrin::mubtool {
namespace {

// Only has_value() is compared across the list; one decoded text is checked below, and depth is
// tested separately.
TEST(ReportJson, ReadsWhatTheLogHoldsAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool readable;
  } const cases[] = {
      {R"({"a": 1, "b": [true, false, null], "c": {"d": "e"}, "f": -1.5e3})", true},
      {R"(  {"s": "\u70b9\u949e\u673a \ud83d\ude00 \"q\" \\ \/"}  )", true},
      {R"({"a": 1)", false},                 // torn
      {R"({"a": "unterminated)", false},     // torn inside a string
      {R"({"a": 1} trailing)", false},
      {R"({"a": "tab	inside"})", false},    // a raw control character
      {R"({"a": "\ud83d"})", false},         // half a surrogate pair
      {R"({"a": 01x})", false},
      {R"({a: 1})", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(parseJson(c.text).has_value(), c.readable) << c.text;

  const auto v = parseJson(R"({"s": "\u70b9\u949e\u673a \ud83d\ude00 \"q\""})");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->textOf("s"), "\xE7\x82\xB9\xE9\x92\x9E\xE6\x9C\xBA \xF0\x9F\x98\x80 \"q\"");
  // Nesting deeper than any log line needs is refused, not followed.
  std::string deep = std::string(kJsonMaxDepth + 2, '[') + std::string(kJsonMaxDepth + 2, ']');
  // kJsonMaxDepth + 2 nested arrays must fail while exactly kJsonMaxDepth pass, which pins the
  // bound to within two levels.
  EXPECT_FALSE(parseJson(deep));
  std::string fine = std::string(kJsonMaxDepth, '[') + std::string(kJsonMaxDepth, ']');
  EXPECT_TRUE(parseJson(fine));
}

// One audit line as upgrade --log writes it, with the fields a newer mubtool
// may add.
std::string auditLine(const std::string& time, const std::string& host, const std::string& port,
                      const std::string& result, const std::string& extra = "") {
  // Builds a whole record with fixed package and machine fields; extra is spliced in before the
  // closing brace, so it must begin with a comma.
  return R"({"time": ")" + time + R"(", "host": ")" + host + R"(", "port": ")" + port +
         R"(", "package": {"program_number": "\u70b9\u949e\u673a", "hardware_version": "HW-2", "software_version": "2.0", "image_length": 8192, "image_sha256": "0123456789abcdef0123", "file_sha256": "ff"}, )" +
         R"("machine_before": {"program_number": "\u70b9\u949e\u673a", "hardware_version": "HW-2", "software_version": "1.0"}, "result": ")" +
         result + R"(", "exit_code": 0, "message": "m", "elapsed_s": 1.0, "frames_resent": 0)" + extra + "}";
}

// A line with no host, with a result that is not text, or that is not an object is refused; a
// trailing CR, a leading byte-order mark and unknown fields are accepted.
TEST(AuditRecord, WhatMakesALineARecord) {
  const std::string line = auditLine("2026-05-04T09:00:00Z", "bench-1", "COM3", "completed");
  struct Case {
    const char* what;
    std::string text;
    bool record;
  } const cases[] = {
      {"as written", line, true},
      {"with CR LF (written on Windows)", line + "\r", true},
      {"after a byte-order mark", "\xEF\xBB\xBF" + line, true},
      {"with fields of a newer mubtool", line.substr(0, line.size() - 1) + R"(, "new": {"a": [1]}})", true},
      {"without host", R"({"time": "t", "port": "COM3", "result": "completed"})", false},
      {"result not a text", R"({"time": "t", "host": "h", "port": "COM3", "result": 0})", false},
      {"an array", "[1, 2]", false},
      {"torn", line.substr(0, line.size() / 2), false},
  };
  for (const Case& c : cases) EXPECT_EQ(auditRecordOf(c.text).has_value(), c.record) << c.what;
  const auto r = auditRecordOf(line);
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->package);
  EXPECT_EQ(r->package->programNumber, "\xE7\x82\xB9\xE9\x92\x9E\xE6\x9C\xBA");
  EXPECT_EQ(r->package->softwareVersion, "2.0");
  // packageSha256 comes from the package's image_sha256 field, not from file_sha256.
  EXPECT_EQ(r->packageSha256, "0123456789abcdef0123");
  ASSERT_TRUE(r->machineBefore);
  EXPECT_EQ(r->machineBefore->softwareVersion, "1.0");
  EXPECT_EQ(r->exitCode, 0);
  // A null machine_before gives a record without machineBefore rather than a refusal.
  EXPECT_FALSE(auditRecordOf(R"({"time": "t", "host": "h", "port": "p", "result": "connection-failed", "machine_before": null})")
                   ->machineBefore);
}

// bench-1's log ends in a torn line with no line end; branch-7's holds an empty line, a foreign
// line, a port whose JSON escape yields an escape byte, and an earlier COM3 run written last.
struct TwoHostLogs : ::testing::Test {
  TwoHostLogs() {
    std::filesystem::create_directories(dir);
    write(bench, auditLine("2026-05-04T09:00:00Z", "bench-1", "/dev/ttyUSB0", "communication-failed") + "\n" +
                     auditLine("2026-05-04T09:00:01Z", "bench-1", "/dev/ttyUSB1", "completed") + "\n" +
                     auditLine("2026-05-04T09:30:00Z", "bench-1", "/dev/ttyUSB0", "completed",
                               R"(, "verified": true, "tool_version": "1.4.0")") + "\n" +
                     // The host died while writing this one: no line end.
                     R"({"time": "2026-05-04T09:40:00Z", "host": "bench-1", "port": "/dev/ttyUSB2", "res)");
    write(branch,
          auditLine("2026-05-04T09:10:00Z", "branch-7", "COM3", "device-lost", R"(, "future": {"x": [1, 2]})") +
              "\n" + auditLine("2026-05-04T09:11:00Z", "branch-7", "COM4", "already-current") + "\n\n" +
              "not an audit line\n" +
              auditLine("2026-05-04T09:12:00Z", "branch-7", "COM5\\u001b[2J", "refused") + "\n" +
              // Written later, about an earlier run: time decides, not the order.
              auditLine("2026-05-04T09:05:00Z", "branch-7", "COM3", "completed") + "\n");
  }
  ~TwoHostLogs() override { std::filesystem::remove_all(dir); }
  static void write(const std::filesystem::path& path, const std::string& text) {
    // std::ofstream truncates, so a test that writes a log again replaces the fixture's content.
    std::ofstream(path, std::ios::binary) << text;
  }

  // The process id keeps separate runs of this test binary out of each other's folder; within one
  // process the destructor removes the folder after each test.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("report-test-" + std::to_string(::getpid()));
  const std::filesystem::path bench = dir / "bench-1.log";
  const std::filesystem::path branch = dir / "branch-7.log";
};

TEST_F(TwoHostLogs, LatestResultPerMachineAndWhatIsStillToDo) {
  LogReading reading;
  std::string error;
  ASSERT_TRUE(readAuditLog(bench.string(), reading, error)) << error;
  ASSERT_TRUE(readAuditLog(branch.string(), reading, error)) << error;
  // Four lines in bench-1, the torn one included, and six in branch-7; the empty line is counted
  // as read but is neither a record nor a skipped line.
  EXPECT_EQ(reading.linesRead, 4u + 6u);
  // Each skipped line is named by its file and line number.
  ASSERT_EQ(reading.skipped.size(), 2u);
  EXPECT_EQ(reading.skipped[0], bench.string() + ":4: torn last line (no line end), skipped");
  EXPECT_EQ(reading.skipped[1], branch.string() + ":4: not an audit line, skipped");

  EXPECT_EQ(reading.records, 3u + 4u);
  // One latest record per host and port: branch-7's COM3 ends as the 09:10 device-lost, not the
  // 09:05 completed written after it, and bench-1's ttyUSB0 as the 09:30 completed.
  const Campaign c = campaignOf(reading);
  ASSERT_EQ(c.latest.size(), 5u);
  struct Expected {
    const char* host;
    const char* port;
    const char* result;
    bool done;
  } const expected[] = {
      {"bench-1", "/dev/ttyUSB0", "completed", true},  {"bench-1", "/dev/ttyUSB1", "completed", true},
      {"branch-7", "COM3", "device-lost", false},      {"branch-7", "COM4", "already-current", true},
      {"branch-7", "COM5\x1b[2J", "refused", false},
  };
  // Entries are compared by position, so the order of latest is part of what is tested.
  for (size_t n = 0; n < c.latest.size(); ++n) {
    EXPECT_EQ(c.latest[n].host, expected[n].host);
    EXPECT_EQ(c.latest[n].port, expected[n].port);
    EXPECT_EQ(c.latest[n].result, expected[n].result) << c.latest[n].port;
    // completed and already-current count as done, and device-lost and refused do not.
    EXPECT_EQ(machineIsDone(c.latest[n]), expected[n].done) << c.latest[n].port;
  }
  // Only the 09:30 record carries tool_version, so the latest record keeps its own fields, not
  // just its result.
  EXPECT_EQ(c.latest[0].toolVersion, "1.4.0");
  // Only each machine's latest result is counted, so the superseded communication-failed and the
  // earlier COM3 completed do not appear.
  EXPECT_EQ(c.byResult, (std::map<std::string, size_t>{
                            {"already-current", 1}, {"completed", 2}, {"device-lost", 1}, {"refused", 1}}));
  EXPECT_EQ(c.byPackage.size(), 1u);
  // All records share one package, keyed by program number, hardware, software and the first
  // twelve hex digits of the image hash.
  EXPECT_EQ(c.byPackage.begin()->first, "\xE7\x82\xB9\xE9\x92\x9E\xE6\x9C\xBA / HW-2 / 2.0 (sha256 0123456789ab)");
  ASSERT_EQ(c.byHost.size(), 2u);
  // bench-1 has two machines, both done; branch-7 has three, of which only COM4 is done.
  EXPECT_EQ(c.byHost[0].machines, 2u);
  EXPECT_EQ(c.byHost[0].done, 2u);
  EXPECT_EQ(c.byHost[1].machines, 3u);
  EXPECT_EQ(c.byHost[1].done, 1u);
}

// The whole command: skipped lines go to standard error and the campaign to standard output; the
// terminal text shows the escape byte as \x1B while JSON keeps the byte itself.
TEST_F(TwoHostLogs, TheCommandPrintsTheCampaignAndNamesTheSkippedLines) {
  const MubtoolResult text = runMubtool({"report", bench.string(), branch.string()});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.err.find(":4: torn last line (no line end), skipped"), std::string::npos) << text.err;
  // 3 done is bench-1's two machines plus COM4; 2 to do is COM3 and COM5.
  EXPECT_EQ(text.out.rfind("campaign: 5 machines on 2 hosts, 3 done, 2 still need their package", 0), 0u) << text.out;
  // The to-do part runs from its heading to the end of the output, and finished machines must not
  // appear in it.
  const std::string toDo = text.out.substr(text.out.find("still need their package:\n"));
  EXPECT_NE(toDo.find("COM3"), std::string::npos) << toDo;
  EXPECT_NE(toDo.find("COM5\\x1B[2J"), std::string::npos) << "escaped for the terminal: " << toDo;
  EXPECT_EQ(toDo.find("ttyUSB"), std::string::npos) << toDo;
  EXPECT_EQ(text.out.find('\x1b'), std::string::npos);
  // The verified flag of bench-1's latest ttyUSB0 record is shown beside its result.
  EXPECT_NE(text.out.find("completed (verified)"), std::string::npos);

  const MubtoolResult json = runMubtool({"report", "--json", bench.string(), branch.string()});
  EXPECT_EQ(json.exitCode, 0);
  const auto v = parseJson(json.out);
  ASSERT_TRUE(v) << json.out;
  ASSERT_TRUE(v->member("need_package"));
  ASSERT_EQ(v->member("need_package")->items.size(), 2u);
  // COM5 is second because COM3 comes first in need_package.
  EXPECT_EQ(v->member("need_package")->items[1].textOf("port"), "COM5\x1b[2J") << "JSON keeps the text itself";
  EXPECT_EQ(v->member("machines")->items.size(), 5u);
  EXPECT_EQ(v->member("by_result")->member("completed")->number, 2);
  EXPECT_EQ(v->member("skipped")->items.size(), 2u);
}

// Package texts are escaped for the terminal like ports are, while the by_package key in JSON
// keeps the raw escape byte.
TEST_F(TwoHostLogs, PackageTextsAreEscapedForTheTerminalAndKeptInJson) {
  std::string line = auditLine("2026-05-04T09:00:00Z", "bench-1", "COM1", "completed");
  const std::string program = R"("program_number": "\u70b9\u949e\u673a")";
  // find stops at the first match, which is the package's program_number; machine_before holds the
  // same text later in the line and stays as it was.
  line.replace(line.find(program), program.size(), R"("program_number": "VT\u001b[2J")");
  write(bench, line + "\n");
  const MubtoolResult text = runMubtool({"report", bench.string()});
  EXPECT_NE(text.out.find("VT\\x1B[2J / HW-2 / 2.0 (sha256 0123456789ab)"), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find('\x1b'), std::string::npos);
  const auto json = parseJson(runMubtool({"report", "--json", bench.string()}).out);
  ASSERT_TRUE(json);
  EXPECT_EQ(json->member("machines")->items[0].member("package")->textOf("program_number"), "VT\x1b[2J");
  EXPECT_TRUE(json->member("by_package")->member("VT\x1b[2J / HW-2 / 2.0 (sha256 0123456789ab)"));
}

// The torn start has no line end, so it shares one physical line with the whole record after it;
// that record is still read, and only the torn part is skipped.
TEST_F(TwoHostLogs, ATornRecordInFrontOfAWholeOneLosesOnlyItself) {
  write(bench, R"({"time": "2026-05-04T09:40:00Z", "host": "bench-1", "po)" +
                   auditLine("2026-05-04T09:41:00Z", "bench-1", "/dev/ttyUSB2", "completed") + "\n");
  LogReading reading;
  std::string error;
  ASSERT_TRUE(readAuditLog(bench.string(), reading, error));
  ASSERT_EQ(reading.records, 1u);
  EXPECT_EQ(reading.latest.begin()->second.port, "/dev/ttyUSB2");
  EXPECT_EQ(reading.skipped.size(), 1u);
}

TEST_F(TwoHostLogs, AnOverlongLineIsSkippedUnheld) {
  write(bench, std::string(kAuditLineBound * 3, 'x') + "\n" +
                   auditLine("2026-05-04T09:41:00Z", "bench-1", "/dev/ttyUSB2", "completed") + "\n");
  LogReading reading;
  std::string error;
  ASSERT_TRUE(readAuditLog(bench.string(), reading, error));
  EXPECT_EQ(reading.records, 1u);
  ASSERT_EQ(reading.skipped.size(), 1u);
  EXPECT_NE(reading.skipped[0].find(":1: longer than an audit line"), std::string::npos);
}

// bench-1.log is rewritten with lines of two hosts while branch-7.log keeps only its own, so only
// the first file is warned about; the command still exits 0, and JSON lists the one shared file.
TEST_F(TwoHostLogs, AFileThatSeveralHostsAppendToIsNamed) {
  write(bench, auditLine("2026-05-04T09:00:00Z", "bench-1", "COM1", "completed") + "\n" +
                   auditLine("2026-05-04T09:00:00Z", "branch-7", "COM1", "completed") + "\n");
  const MubtoolResult r = runMubtool({"report", bench.string(), branch.string()});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("mubtool: " + bench.string() + ": lines of several hosts (bench-1, branch-7); give each host its own log"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find(branch.string() + ": lines of several hosts"), std::string::npos) << "one host per file is right";
  const auto json = parseJson(runMubtool({"report", "--json", bench.string(), branch.string()}).out);
  ASSERT_TRUE(json);
  ASSERT_EQ(json->member("shared_files")->items.size(), 1u);
}

TEST_F(TwoHostLogs, ManyForeignLinesAreCountedNotAllNamed) {
  std::string garbage;
  // The static_assert ties the literal counts 150 and 50 in the texts below to the naming limit.
  static_assert(kSkippedLinesNamed == 100, "the texts below count 150 lines");
  for (size_t n = 0; n < kSkippedLinesNamed + 50; ++n) garbage += "noise\n";
  write(bench, garbage);
  const MubtoolResult r = runMubtool({"report", "--json", bench.string()});
  EXPECT_EQ(r.exitCode, 0);
  // Beyond kSkippedLinesNamed, skipped lines are only counted; JSON keeps the full count but names
  // only kSkippedLinesNamed of them.
  EXPECT_NE(r.err.find("mubtool: 50 more lines skipped\n"), std::string::npos);
  const auto v = parseJson(r.out);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->member("lines_skipped")->number, kSkippedLinesNamed + 50.0);
  EXPECT_EQ(v->member("skipped")->items.size(), kSkippedLinesNamed);
  EXPECT_TRUE(v->member("machines")->items.empty());
  // Nothing read is not "nothing to do".
  const MubtoolResult text = runMubtool({"report", bench.string()});
  // With no record at all, the summary adds line counts and a line saying nothing is known, so
  // zero machines to do is not mistaken for a finished campaign.
  EXPECT_EQ(text.out, "campaign: 0 machines on 0 hosts, 0 done, 0 still need their package (150 log lines, 150 skipped)\n"
                      "no audit record in the logs: nothing is known of any machine\n");
}

// Usage errors and unreadable files exit with 2; the message is matched as a part of standard
// error, and the missing file's text carries the system's reason.
TEST(ReportCommand, UsageAndFileErrors) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* err;
  } const cases[] = {
      {{"report"}, 2, "report needs at least one log"},
      {{"report", "--frob", "x.log"}, 2, "unknown option --frob"},
      {{"report", "/no/such/dir/audit.log"}, 2, "cannot read /no/such/dir/audit.log: No such file or directory"},
  };
  for (const Case& c : cases) {
    const MubtoolResult r = runMubtool(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace veltrin::mubtool
