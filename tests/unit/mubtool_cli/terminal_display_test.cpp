// What reaches the terminal: machine texts escaped, tables lined up by
// display width, and the live rows (one per machine, cut to the width, the
// result shown as soon as a machine ends, redrawn right after a resize).
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "tools/exit_codes.h"
#include "tools/identity.h"
#include "tools/live_progress_lines.h"
#include "tools/ports_table.h"
#include "tools/terminal_text.h"
#include "tools/text_table.h"

namespace veltrin::mubtool {
namespace {

using Clock = std::chrono::steady_clock;
using Phase = RunStatus::Phase;

TEST(TerminalText, ControlCharactersAreShownEscaped) {
  struct Case {
    const char* in;
    const char* shown;
  } const cases[] = {
      {"VT2000", "VT2000"},
      {"\xE7\x82\xB9\xE9\x92\x9E\xE6\x9C\xBA", "\xE7\x82\xB9\xE9\x92\x9E\xE6\x9C\xBA"},  // 点钞机 stays
      {"V1\x1B[2J\x1B]0;owned\x07", "V1\\x1B[2J\\x1B]0;owned\\x07"},                     // clear screen, title
      {"a\rb\nc\td", "a\\x0Db\\x0Ac\\x09d"},
      {"x\x7Fy", "x\\x7Fy"},
      {"\xC2\x9B" "31m", "\\u009B31m"},                     // C1 control sequence introducer
      {"abc\xE2\x80\xAE" "fed", "abc\\u202Efed"},           // right-to-left override
      {"\xFF\xC3", "\\xFF\\xC3"},                           // not UTF-8
      {"C:\\fw", "C:\\fw"},                                 // a backslash is text
  };
  for (const Case& c : cases) EXPECT_EQ(terminalSafe(c.in), c.shown) << c.in;
  // Escaped text has nothing left to escape.
  for (const Case& c : cases) EXPECT_EQ(terminalSafe(terminalSafe(c.in)), terminalSafe(c.in));
}

TEST(TerminalText, IdentityTextsForTheTerminalAreEscaped) {
  const Identity identity{"VT\x1B[31m", "H1\n", "2.0"};
  EXPECT_EQ(identityLine(identity), "VT\\x1B[31m / H1\\x0A / 2.0");
  EXPECT_EQ(identityText(identity),
            "program number: VT\\x1B[31m\nhardware version: H1\\x0A\nsoftware version: 2.0\n");
  // JSON keeps the texts themselves.
  EXPECT_NE(identityJsonMembers(identity).find("\"VT\\u001b[31m\""), std::string::npos);
}

TEST(TerminalText, WidthCountsWideCharactersTwiceAndCutsBetweenCharacters) {
  const std::string machine = "\xE7\x82\xB9\xE9\x92\x9E\xE6\x9C\xBA";  // 点钞机
  EXPECT_EQ(displayWidth(machine), 6u);
  EXPECT_EQ(displayWidth("e\xCC\x81"), 1u);  // e + combining acute
  EXPECT_EQ(displayWidth("\xE2\x80\xA6"), 1u);
  EXPECT_EQ(cutToWidth(machine, 5), "\xE7\x82\xB9\xE9\x92\x9E");  // never half a character
  EXPECT_EQ(cutToWidth("abc", 10), "abc");
  EXPECT_EQ(keepEndInWidth("/dev/serial/by-id/usb-port0", 8), "\xE2\x80\xA6" "b-port0");
  EXPECT_EQ(keepEndInWidth(machine, 4), "\xE2\x80\xA6\xE6\x9C\xBA");
  EXPECT_EQ(keepEndInWidth("short", 8), "short");
  EXPECT_EQ(oneLine("\xE5\x8D\x87\r\nA\n\nB \n"), "\xE5\x8D\x87 A B");
}

TEST(TextTable, ColumnsLineUpByDisplayWidth) {
  TextTable table({{"port"}, {"elapsed", Align::Right}, {"machine before"}, {"result"}});
  table.addRow({"/dev/pts/3", "1.5 s", "\xE7\x82\xB9\xE9\x92\x9E\xE6\x9C\xBA / HW-2 / 1.0", "ok"});
  table.addRow({"COM7", "123.4 s", "-", "\xE5\xA4\xB1\xE8\xB4\xA5"});
  table.addRow({"x"});
  EXPECT_EQ(table.text(),
            "port        elapsed  machine before       result\n"
            "/dev/pts/3    1.5 s  \xE7\x82\xB9\xE9\x92\x9E\xE6\x9C\xBA / HW-2 / 1.0  ok\n"
            "COM7        123.4 s  -                    \xE5\xA4\xB1\xE8\xB4\xA5\n"
            "x\n");
}

TEST(PortsTable, AdaptersTextsAreEscapedAndTheColumnsLineUp) {
  const std::vector<serial::PortInfo> ports = {
      {"/dev/ttyS0", -1, -1, "", ""},
      {"/dev/ttyUSB0", 0x0E6A, 0x0103, "A10234", "Bridge \x1B[8mhidden"},
      {"/dev/ttyACM12", 0x2341, 0x0043, "", "\xE4\xB8\xB2\xE5\x8F\xA3"},  // 串口
  };
  EXPECT_EQ(portsTable(ports),
            "port           usb id     serial number  description\n"
            "/dev/ttyS0     -          -              -\n"
            "/dev/ttyUSB0   0E6A:0103  A10234         Bridge \\x1B[8mhidden  [bridge adapter]\n"
            "/dev/ttyACM12  2341:0043  -              \xE4\xB8\xB2\xE5\x8F\xA3\n");
}

// A snapshot as a run in the given state would publish it.
RunStatus::Snapshot snapshot(Phase phase, int percent, const std::string& identity, bool transferStarted,
                             int exitCode = 0, const std::string& result = "") {
  RunStatus::Snapshot s;
  s.phase = phase;
  s.percent = percent;
  s.identity = identity;
  if (transferStarted) s.transferStart = Clock::now() - std::chrono::seconds(10);
  s.exitCode = exitCode;
  s.result = result;
  return s;
}

TEST(ProgressRow, ShowsWhatTheRunIsDoingAndItsResultOnceEnded) {
  const std::string done = "\xE5\x8D\x87\xE7\xBA\xA7\xE5\xAE\x8C\xE6\x88\x90\xEF\xBC\x81";        // 升级完成！
  const std::string noDevice = "\xE6\x9C\xAA\xE6\xA3\x80\xE6\xB5\x8B\xE5\x88\xB0USB";             // 未检测到USB
  const std::string timeout = "\xE9\x80\x9A\xE8\xAE\xAF\xE8\xB6\x85\xE6\x97\xB6";                 // 通讯超时
  struct Case {
    const char* what;
    RunStatus::Snapshot s;
    std::string row;
  } const cases[] = {
      {"connecting", snapshot(Phase::Connecting, 0, "", false), "COM7    connecting..."},
      {"identified", snapshot(Phase::Connecting, 0, "VT / H1 / 1.0", false), "COM7    VT / H1 / 1.0"},
      {"transferring", snapshot(Phase::Transferring, 50, "VT / H1 / 1.0", true),
       "COM7    VT / H1 / 1.0  50%  51.2 KB/s  0:10 left"},
      {"completed", snapshot(Phase::Finished, 100, "VT / H1 / 1.0", true, kExitSuccess, done),
       "COM7    VT / H1 / 1.0  100%  " + done},
      {"port failed at once: no connecting..., no 0%",
       snapshot(Phase::Finished, 0, "", false, kExitConnectionFailed, noDevice), "COM7    " + noDevice},
      {"failed mid-run: its last percent and the result",
       snapshot(Phase::Finished, 42, "VT / H1 / 1.0", true, kExitCommunicationFailed, timeout),
       "COM7    VT / H1 / 1.0  42%  " + timeout},
      {"refused before the transfer", snapshot(Phase::Finished, 0, "VT / H1 / 3.0", false, kExitRefusedByCheck, "no"),
       "COM7    VT / H1 / 3.0  no"},
      {"result from the machine is escaped",
       snapshot(Phase::Finished, 0, "VT / H1 / 1.0", false, kExitRefusedByMachine, "bad\x1B[2J"),
       "COM7    VT / H1 / 1.0  bad\\x1B[2J"},
  };
  for (const Case& c : cases) {
    const std::string row = progressRow("COM7", 0, 6, progressDetail(c.s, 1024 * 1024, Clock::now()), 200);
    EXPECT_EQ(row, c.row) << c.what;
  }
}

TEST(ProgressRow, ALongPortKeepsItsEndAndTheRowFitsTheWidth) {
  const std::string port = "/dev/serial/by-id/usb-Bridge_Adapter_A10234-if00-port0";
  const auto s = snapshot(Phase::Transferring, 37, "\xE7\x82\xB9\xE9\x92\x9E\xE6\x9C\xBA / HW-2 / 1.0", true);
  const std::string detail = progressDetail(s, 1 << 20, Clock::now());
  for (size_t columns : {200u, 63u, 40u, 20u, 5u}) {
    const std::string row =
        progressRow(port, 0, portColumnWidth(port.size(), displayWidth(detail), columns), detail, columns);
    EXPECT_LE(displayWidth(row), columns) << columns;
    if (columns == 200) {
      EXPECT_EQ(row.rfind(port, 0), 0u);
    }
    if (columns == 63) {
      // The port gave way for the percent, keeping its distinguishing end.
      EXPECT_NE(row.find("-port0  "), std::string::npos) << row;
      EXPECT_NE(row.find("37%"), std::string::npos) << row;
      EXPECT_EQ(row.rfind("\xE2\x80\xA6", 0), 0u) << row;
    }
  }
}

TEST(ProgressRow, PortsThatShareTheirStartShowWhatTellsThemApart) {
  const std::vector<std::string> ports = {"/dev/serial/by-id/usb-Bridge_A10234-if00-port0",
                                          "/dev/serial/by-id/usb-Bridge_B20981-if00-port0"};
  const size_t shared = sharedStartOf(ports);
  EXPECT_EQ(ports[0].substr(0, shared), "/dev/serial/by-id/usb-Bridge_");
  EXPECT_EQ(portInColumn(ports[0], shared, 12), "\xE2\x80\xA6" "A10234-if00");
  EXPECT_EQ(portInColumn(ports[1], shared, 12), "\xE2\x80\xA6" "B20981-if00");
  EXPECT_EQ(portInColumn(ports[1], shared, 100), ports[1]);
  // One port, or nothing shared: the end is kept.
  EXPECT_EQ(sharedStartOf({ports[0]}), 0u);
  EXPECT_EQ(sharedStartOf({"COM7", "/dev/ttyUSB0"}), 0u);
  EXPECT_EQ(portInColumn(ports[0], 0, 12), "\xE2\x80\xA6" "-if00-port0");
  // Identical starts up to a whole name leave each name a character.
  EXPECT_EQ(sharedStartOf({"COM1", "COM12"}), 3u);
}

// A terminal that records what is written and whose width a test sets.
struct FakeTerminal {
  int columns = 120;
  std::string written;
  int rows = 0;  // unknown
  ProgressScreen screen(bool live) {
    return {live, [this] { return columns; }, [this](const std::string& text) { written += text; },
            [this] { return rows; }};
  }
};

TEST(LiveProgressLines, MoreMachinesThanRowsLeaveTheLastRowToCountTheRest) {
  RunStatus runs[5];
  runs[2].finish(kExitSuccess, "done");
  runs[3].finish(kExitDeviceLost, "lost");
  std::vector<WatchedRun> watched;
  for (int n = 0; n < 5; ++n) watched.push_back({"COM" + std::to_string(n + 1), &runs[n]});
  FakeTerminal terminal;
  terminal.rows = 4;
  LiveProgressLines lines(watched, 4096, terminal.screen(true));
  lines.refresh();
  EXPECT_EQ(terminal.written,
            "\r\033[KCOM1  connecting...\n"
            "\r\033[KCOM2  connecting...\n"
            "\r\033[K+3 more machines: 2 ended, 1 failed\n");
  // Taller now: every machine has its row; the cursor goes back over the
  // three rows drawn, and what was below is cleared.
  terminal.rows = 30;
  terminal.written.clear();
  lines.finish();
  EXPECT_EQ(terminal.written.rfind("\r\033[3A\033[J\r\033[KCOM1", 0), 0u) << terminal.written;
  EXPECT_NE(terminal.written.find("COM5  connecting...\n"), std::string::npos);
  EXPECT_NE(terminal.written.find("COM4  lost\n"), std::string::npos);
}

TEST(LiveProgressLines, OneRowPerMachineRedrawnInPlaceAndAfterAResize) {
  RunStatus a, b;
  a.setIdentity("VT / H1 / 1.0");
  a.setPhase(Phase::Transferring);
  a.setPercent(10);
  FakeTerminal terminal;
  const std::string longPort(100, 'p');
  LiveProgressLines lines({{longPort, &a}, {"COM8", &b}}, 4096, terminal.screen(true));
  lines.refresh();
  // First draw: two rows, no cursor movement, each cleared and under the width.
  std::istringstream rows(terminal.written);
  std::vector<size_t> widths;
  for (std::string row; std::getline(rows, row);) {
    ASSERT_EQ(row.rfind("\r\033[K", 0), 0u) << row;
    widths.push_back(displayWidth(row.substr(4)));
    EXPECT_LE(widths.back(), 119u);
  }
  ASSERT_EQ(widths.size(), 2u);
  ASSERT_EQ(widths[0], 119u) << "the long port gave way to the row's detail";
  ASSERT_EQ(widths[1], 114u) << "both rows share the port column";
  // Same width: back over the two rows.
  terminal.written.clear();
  lines.finish();
  EXPECT_EQ(terminal.written.rfind("\r\033[2A\r\033[K", 0), 0u) << terminal.written;
  // Narrowed to 40 columns: a terminal that re-flows now shows each of the
  // rows (119 and 114 wide) on three, so the cursor goes up six and clears below.
  terminal.columns = 40;
  terminal.written.clear();
  lines.finish();
  EXPECT_EQ(terminal.written.rfind("\r\033[6A\033[J\r\033[K", 0), 0u) << terminal.written;
  std::istringstream narrow(terminal.written);
  for (std::string row; std::getline(narrow, row);) EXPECT_LE(displayWidth(row.substr(row.rfind('K') + 1)), 39u);
}

TEST(LiveProgressLines, PlainLinesNameAnEndedMachineOnceWithItsResult) {
  RunStatus a;
  FakeTerminal terminal;
  LiveProgressLines lines({{"/dev/ttyUSB0", &a}}, 4096, terminal.screen(false));
  lines.refresh();
  EXPECT_EQ(terminal.written, "/dev/ttyUSB0  connecting...\n");
  // The last change is written when the runs end, however soon.
  RunStatus quick;
  FakeTerminal quickTerminal;
  LiveProgressLines quickLines({{"COM1", &quick}}, 4096, quickTerminal.screen(false));
  quickLines.refresh();
  quick.finish(kExitSuccess, "done");
  quickLines.refresh();
  quickLines.finish();
  EXPECT_EQ(quickTerminal.written, "COM1  connecting...\nCOM1  done\n");
  a.finish(kExitConnectionFailed, "no device");
  terminal.written.clear();
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  lines.refresh();
  EXPECT_EQ(terminal.written, "/dev/ttyUSB0  no device\n");
  terminal.written.clear();
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  lines.refresh();
  lines.finish();
  EXPECT_EQ(terminal.written, "") << "nothing changed, nothing printed";
}

}  // namespace
}  // namespace veltrin::mubtool
