// Field extraction: CR LF lines, case-sensitive search, case-insensitive
// removal, GBK character alignment.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/bytes.h"
#include "package/fields.h"

namespace veltrin {
namespace {

// One table row: a label for failure messages, the raw body, and the four expected fields in the
// order programNumber, hardwareVersion, softwareVersion, imageHex.
struct Case {
  const char* what;
  std::string body;
  PackageFields expected;
};

// Runs extractFields on one body and compares all four fields, tagging each mismatch with the case
// label.
void expectFields(const Case& c) {
  // An exact-size heap copy, so a read past the end is caught by the sanitizer.
  const Bytes exact(c.body.begin(), c.body.end());
  // The view carries its length explicitly, so an embedded zero byte reaches extractFields and the
  // zero-byte case checks its own stopping rule.
  const PackageFields f =
      extractFields(std::string_view(reinterpret_cast<const char*>(exact.data()), exact.size()));
  EXPECT_EQ(f.programNumber, c.expected.programNumber) << c.what;
  EXPECT_EQ(f.hardwareVersion, c.expected.hardwareVersion) << c.what;
  EXPECT_EQ(f.softwareVersion, c.expected.softwareVersion) << c.what;
  EXPECT_EQ(f.imageHex, c.expected.imageHex) << c.what;
}

TEST(Fields, LinesAndKeys) {
  // Without CR LF the whole body is one line, so each field gets that line with only its own key's
  // occurrences removed; for example, hardwareVersion is the body minus its single ISPVer=
  // occurrence.
  const Case cases[] = {
      {"one field per line", "id=P1\r\nISPVer=H1\r\nFirmware=S1\r\ndata=0A1B", {"P1", "H1", "S1", "0A1B"}},
      {"LF alone does not split: each key removed from the one whole line",
       "id=5\nISPVer=2\nFirmware=3\ndata=00",
       {"5\nISPVer=2\nFirmware=3\ndata=00", "id=5\n2\nFirmware=3\ndata=00", "id=5\nISPVer=2\n3\ndata=00",
        "id=5\nISPVer=2\nFirmware=3\n00"}},
      {"lone CR stays in the value", "id=5\rX\r\n", {"5\rX", "", "", ""}},
      {"capital key is not a field line", "ID=5", {"", "", "", ""}},
      {"removal ignores case", "id=ID=5", {"5", "", "", ""}},
      {"a repeated key is removed everywhere, text between kept", "aid=bId=cID=d", {"abcd", "", "", ""}},
      {"occurrences at both ends only", "id=5id=", {"5", "", "", ""}},
      {"a GBK character between occurrences stays whole, and hides the i of its id=",
       "id=\xB5\xE3id=\xBBid=", {"\xB5\xE3\xBBid=", "", "", ""}},
      {"nothing is trimmed", "id= 5 ", {" 5 ", "", "", ""}},
      {"key anywhere in the line", "x id=5", {"x 5", "", "", ""}},
      {"every occurrence removed", "data=AB\tDATA=CD Data=", {"", "", "", "AB\tCD "}},
      {"later line replaces the value", "Firmware=1.0\r\nFirmware=2.0", {"", "", "2.0", ""}},
      {"later empty id= empties the value", "id=5\r\nid=", {"", "", "", ""}},
      {"one line sets several fields", "id=1ISPVer=2", {"1ISPVer=2", "id=12", "", ""}},
      {"lines without a key are ignored", "\r\n; comment\r\nname=x\r\nid=7\r\n\r\n", {"7", "", "", ""}},
      {"zero byte ends the text", std::string("id=5\0\r\nISPVer=2", 15), {"5", "", "", ""}},
  };
  for (const Case& c : cases) expectFields(c);
}

TEST(Fields, GbkCharacterAlignment) {
  // A byte after a GBK lead byte belongs to the same character, so it cannot start a key: in 0x81
  // followed by id=5, the i is taken by 0x81, d=5 matches no key, and every field stays empty.
  const Case cases[] = {
      // 0x81 0x69 is one character whose second byte is "i".
      {"second byte i then d= is no key", "\x81" "id=5", {"", "", "", ""}},
      {"second byte i, then a real key: only the real one is removed", "\x81" "id=X id=5",
       {"\x81" "id=X 5", "", "", ""}},
      {"walk resumes on the next character", "\x81" "iid=5", {"\x81" "i5", "", "", ""}},
      {"Chinese value kept whole", "Firmware=\xc9\xfd\xbc\xb6V2", {"", "", "\xc9\xfd\xbc\xb6V2", ""}},
      {"key starting on a second byte", "\x81" "data=00", {"", "", "", ""}},
      {"lead byte last in the line", "id=5\x81\r\nISPVer=\x81", {"5\x81", "\x81", "", ""}},
      {"lead byte last in the body after a key", "id=\x81", {"\x81", "", "", ""}},
      {"lead byte right before =", "data=00\x81=", {"", "", "", "00\x81="}},
  };
  for (const Case& c : cases) expectFields(c);
}

TEST(Fields, JoinFieldsIsReadBack) {
  // The values hold GBK bytes and spaces but no key text and no CR LF, so extraction should read
  // each one back unchanged.
  const PackageFields in{"\xb3\xcc\xd0\xf2 1", "HW-2", "SW 3.1", "00FF"};
  // Fields are joined with CR LF in the order id, ISPVer, Firmware, data, with no trailing line
  // break.
  EXPECT_EQ(joinFields(in), "id=\xb3\xcc\xd0\xf2 1\r\nISPVer=HW-2\r\nFirmware=SW 3.1\r\ndata=00FF");
  const PackageFields out = extractFields(joinFields(in));
  EXPECT_EQ(out.programNumber, in.programNumber);
  EXPECT_EQ(out.hardwareVersion, in.hardwareVersion);
  EXPECT_EQ(out.softwareVersion, in.softwareVersion);
  EXPECT_EQ(out.imageHex, in.imageHex);
  // With all four fields set, complete() must report true.
  EXPECT_TRUE(out.complete());
}

}  // namespace
}  // namespace veltrin
