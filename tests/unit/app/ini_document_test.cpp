#include "app/ini_document.h"

#include <gtest/gtest.h>

#include "tests/unit/app/ini_reading_cases.h"

namespace veltrin {
namespace {

TEST(IniDocument, ReadsValuesIgnoringCaseOfNamesAndTrimmingBlanks) {
  const IniDocument doc("[port]\r\n  baudrate = 51200 \r\n[History]\nFilePath=\r\n");
  EXPECT_EQ(doc.get("Port", "BaudRate"), "51200");
  EXPECT_EQ(doc.get("History", "FilePath"), "");  // present but empty
  EXPECT_EQ(doc.get("History", "Other"), std::nullopt);
  EXPECT_EQ(doc.get("ImportHistory", "Count"), std::nullopt);
}

TEST(IniDocument, ReadsLikeTheWindowsProfileReader) {
  for (const IniReadingCase& c : iniReadingCases()) {
    EXPECT_EQ(IniDocument(c.file).get(c.section, c.key), c.value) << c.rule;
  }
}

// A write lands on the very line that a read takes, so what was stored is
// what the next start reads.
TEST(IniDocument, WritesTheLineThatIsRead) {
  const struct {
    const char* file;
    const char* expected;
  } cases[] = {
      {"[Port]\r\nBaudRate=9600\r\nBaudRate=4800\r\n", "[Port]\r\nBaudRate=57600\r\nBaudRate=4800\r\n"},
      {"[Port]\r\nX=1\r\n[Port]\r\nBaudRate=4800\r\n", "[Port]\r\nX=1\r\nBaudRate=57600\r\n[Port]\r\nBaudRate=4800\r\n"},
      {"[Port]\r\n;BaudRate=9600\r\n", "[Port]\r\n;BaudRate=9600\r\nBaudRate=57600\r\n"},
      {"[Port]\r\nBaudRate='9600'", "[Port]\r\nBaudRate=57600\r\n"},
      {"[Port]\rBaudRate=1\r", "[Port]\r\nBaudRate=57600\r\n"},
  };
  for (const auto& c : cases) {
    IniDocument doc(c.file);
    doc.set("Port", "BaudRate", "57600");
    EXPECT_EQ(doc.bytes(), c.expected) << c.file;
    EXPECT_EQ(IniDocument(doc.bytes()).get("Port", "BaudRate"), "57600") << c.file;
  }
}

TEST(IniDocument, KeyOfAnotherSectionIsNotFound) {
  const IniDocument doc("[A]\r\nk=1\r\n[B]\r\nj=2\r\n");
  EXPECT_EQ(doc.get("B", "k"), std::nullopt);
  EXPECT_EQ(doc.get("A", "j"), std::nullopt);
}

TEST(IniDocument, WritesIntoAnEmptyDocumentSectionBySection) {
  IniDocument doc;
  doc.set("Port", "BaudRate", "38400");
  doc.set("History", "FilePath", "");
  doc.set("ImportHistory", "Count", "0");
  EXPECT_EQ(doc.bytes(), "[Port]\r\nBaudRate=38400\r\n[History]\r\nFilePath=\r\n[ImportHistory]\r\nCount=0\r\n");
}

TEST(IniDocument, ReplacesAKeyAndAddsMissingKeysInsideTheirSection) {
  IniDocument doc("; note\r\n[Port]\r\nBaudRate=9600\r\n\r\n[ImportHistory]\r\nCount=7\r\n");
  doc.set("port", "BAUDRATE", "57600");
  doc.set("Port", "Extra", "x");
  doc.set("ImportHistory", "Count", "8");
  EXPECT_EQ(doc.bytes(),
            "; note\r\n[Port]\r\nBAUDRATE=57600\r\nExtra=x\r\n\r\n[ImportHistory]\r\nCount=8\r\n");
}

TEST(IniDocument, KeepsGbkBytesUnchanged) {
  IniDocument doc;
  doc.set("History", "FilePath", "D:\\升级\\包.mub");
  const IniDocument reread(doc.bytes());
  EXPECT_EQ(reread.get("History", "FilePath"), "D:\\升级\\包.mub");
}

// Editors put a UTF-8 byte order mark in front of the first line; read as
// part of it, "[Port]" would not open a section: BaudRate would be lost and
// a second [Port] written.
TEST(IniDocument, ByteOrderMarkIsSkippedAndWrittenBack) {
  const std::string bom = "\xEF\xBB\xBF";
  IniDocument doc(bom + "[Port]\r\nBaudRate=9600\r\n[ImportHistory]\r\nCount=3\r\n");
  EXPECT_EQ(doc.get("Port", "BaudRate"), "9600");
  doc.set("Port", "BaudRate", "57600");
  EXPECT_EQ(doc.bytes(), bom + "[Port]\r\nBaudRate=57600\r\n[ImportHistory]\r\nCount=3\r\n");

  // Only at the very start, and only the whole mark.
  EXPECT_EQ(IniDocument(" " + bom + "[Port]\r\nBaudRate=9600\r\n").get("Port", "BaudRate"), std::nullopt);
  EXPECT_EQ(IniDocument("\xEF\xBB[Port]\r\nBaudRate=9600\r\n").bytes().substr(0, 2), "\xEF\xBB");
  IniDocument plain("[Port]\r\nBaudRate=9600\r\n");
  plain.set("Port", "BaudRate", "4800");
  EXPECT_EQ(plain.bytes(), "[Port]\r\nBaudRate=4800\r\n");
  // A file that is nothing but the mark.
  IniDocument bare(bom);
  bare.set("Port", "BaudRate", "4800");
  EXPECT_EQ(bare.bytes(), bom + "[Port]\r\nBaudRate=4800\r\n");
}

}  // namespace
}  // namespace veltrin
