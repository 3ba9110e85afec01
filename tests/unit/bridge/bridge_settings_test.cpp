// BridgeMini.ini text and Port values.
#include <gtest/gtest.h>

#include "bridge/bridge_settings.h"
#include "bridge/port_choice.h"

namespace veltrin::bridge {
namespace {

TEST(BridgeSettingsText, EmptyTextGivesAutoAndNoTrace) {
  const BridgeSettings settings = parseBridgeSettings("");
  EXPECT_EQ(settings.port, "auto");
  EXPECT_TRUE(settings.tracePath.empty());
  EXPECT_TRUE(settings.simDumpPath.empty());
  EXPECT_TRUE(settings.machine.empty());
}

// Covers a UTF-8 BOM before a comment line, a lower-case section name, an upper-case key with
// blanks, a quoted value with blanks around it, a '#' comment line, a bare LF line end, a later
// [Other] section whose Port must not win, and a [Machine] line without '=' that is dropped.
TEST(BridgeSettingsText, ReadsBothSectionsWithCrLfCaseBlanksQuotesAndComments) {
  const std::string text =
      "\xEF\xBB\xBF; written by hand\r\n"
      "[bridge]\r\n"
      "  PORT =  \"\\\\.\\COM12\"  \r\n"
      "trace=C:\\logs\\bridge.txt\r\n"
      "# SimDump=ignored\r\n"
      "SimDump=out.bin\n"
      "[Other]\r\n"
      "Port=COM9\r\n"
      "[Machine]\r\n"
      "programNumber=VT2000\r\n"
      "novalue\r\n"
      "flashWriteDelayUs = 500\r\n";
  const BridgeSettings settings = parseBridgeSettings(text);
  // The quotes are removed, but the backslashes inside them are kept as written.
  EXPECT_EQ(settings.port, "\\\\.\\COM12");
  EXPECT_EQ(settings.tracePath, "C:\\logs\\bridge.txt");
  EXPECT_EQ(settings.simDumpPath, "out.bin");
  const std::vector<std::pair<std::string, std::string>> machine = {
      {"programNumber", "VT2000"}, {"flashWriteDelayUs", "500"}};
  // Machine keys keep their case and their order in the file.
  EXPECT_EQ(settings.machine, machine);
}

// Examples carry an explanation after the value; only a ';' after a blank,
// outside quotes, starts one.
struct CommentCase {
  const char* line;
  const char* port;
};

class PortValueComment : public ::testing::TestWithParam<CommentCase> {};

TEST_P(PortValueComment, IsDroppedFromTheValue) {
  // The section header carries its own trailing comment, and the Port line below must still be
  // read inside [Bridge].
  const BridgeSettings settings = parseBridgeSettings(std::string("[Bridge] ; the library's own\r\n") +
                                                      GetParam().line + "\r\n");
  EXPECT_EQ(settings.port, GetParam().port);
}

// A tab before ';' counts as a blank; "COM5;COM6" keeps its ';' because no blank comes before it;
// a value that is empty once its comment is removed falls back to auto; a ';' inside quotes stays;
// an unclosed quote is kept, and the comment after its blank is still dropped.
INSTANTIATE_TEST_SUITE_P(
    Lines, PortValueComment,
    ::testing::Values(CommentCase{"Port=auto          ; auto | sim | COM3 | \\\\.\\COM12", "auto"},
                      CommentCase{"Port=sim\t; demo", "sim"}, CommentCase{"Port=COM3 ;", "COM3"},
                      CommentCase{"Port=\"COM3 ; x\"  ; quoted", "COM3 ; x"},
                      CommentCase{"Port='COM4'", "COM4"}, CommentCase{"Port=COM5;COM6", "COM5;COM6"},
                      CommentCase{"Port= ; nothing", "auto"}, CommentCase{"Port=\"unclosed ; x", "\"unclosed"}));

TEST(BridgeSettingsText, CommentsAfterPathsAndMachineValues) {
  const BridgeSettings settings = parseBridgeSettings(
      "[Bridge]\r\nTrace=C:\\temp\\a;b.txt   ; optional\r\n[Machine]          ; Port=sim only\r\n"
      "programNumber=VT2000 ; the default\r\n");
  // The ';' in a;b.txt has no blank before it, so it stays in the path; the trailing comment after
  // the blanks is removed.
  EXPECT_EQ(settings.tracePath, "C:\\temp\\a;b.txt");
  const std::vector<std::pair<std::string, std::string>> machine = {{"programNumber", "VT2000"}};
  EXPECT_EQ(settings.machine, machine);
}

TEST(BridgeSettingsText, KeepsGbkValuesAsTheFileBytes) {
  // "纸币机" in GBK, then a character whose trail byte is 0x5C, a backslash in
  // ASCII.
  const std::string gbk = "\xD6\xBD\xB1\xD2\xBB\xFA\xB6\x5C";
  // Compared byte for byte, so no byte of the value may be dropped or changed.
  const BridgeSettings settings = parseBridgeSettings("[Machine]\r\nprogramNumber=" + gbk + "\r\n");
  ASSERT_EQ(settings.machine.size(), 1u);
  EXPECT_EQ(settings.machine[0].second, gbk);
}

// A null or all-blank override leaves the file's port; any other override is trimmed, e.g. " COM5
// " gives "COM5".
TEST(BridgeSettingsText, EnvironmentOverridesTheFileUnlessBlank) {
  BridgeSettings settings;
  settings.port = "sim";
  EXPECT_EQ(effectivePort(settings, nullptr), "sim");
  EXPECT_EQ(effectivePort(settings, "  "), "sim");
  EXPECT_EQ(effectivePort(settings, " COM5 "), "COM5");
}

struct PortCase {
  const char* value;
  PortKind kind;
  // Empty in every case except Named.
  const char* devicePath;
};

class PortValue : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortValue, IsClassified) {
  const PortCase& c = GetParam();
  const PortChoice choice = parsePortChoice(c.value);
  EXPECT_EQ(choice.kind, c.kind) << c.value;
  EXPECT_EQ(choice.devicePath, c.devicePath) << c.value;
}

// Named values become the \\.\COMn device path with upper-case COM and outer blanks trimmed; COM0,
// COM03, COM1000, a bare COM, trailing letters, other device names and the empty string are all
// Invalid.
INSTANTIATE_TEST_SUITE_P(
    Values, PortValue,
    ::testing::Values(PortCase{"auto", PortKind::Auto, ""}, PortCase{"AUTO", PortKind::Auto, ""},
                      PortCase{"Sim", PortKind::Simulated, ""},
                      PortCase{"COM3", PortKind::Named, "\\\\.\\COM3"},
                      PortCase{"com12", PortKind::Named, "\\\\.\\COM12"},
                      PortCase{"\\\\.\\COM12", PortKind::Named, "\\\\.\\COM12"},
                      PortCase{" COM5 ", PortKind::Named, "\\\\.\\COM5"},
                      PortCase{"COM", PortKind::Invalid, ""}, PortCase{"COM0", PortKind::Invalid, ""},
                      PortCase{"COM03", PortKind::Invalid, ""},
                      PortCase{"COM3x", PortKind::Invalid, ""},
                      PortCase{"COM1000", PortKind::Invalid, ""},
                      PortCase{"LPT1", PortKind::Invalid, ""}, PortCase{"", PortKind::Invalid, ""}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace veltrin::bridge
