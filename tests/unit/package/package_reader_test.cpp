// Whole files through the reader: the three outcomes and the record built.
#include <gtest/gtest.h>

#include <string>

#include "package/md5.h"
#include "package/package_key.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "package/rc4.h"
#include "package/seal.h"

namespace veltrin {
namespace {

Bytes filePlainBody(const std::string& body) { return writePackageBody(toBytes(body), packageKey()); }

// A file whose content (body and seal) is given as it is.
Bytes rc4Container(const Bytes& content, const std::string& key) {
  return rc4(buildContainer(compressContent(content), static_cast<uint32_t>(content.size())), key);
}

const PackageFields kValid{"PN-7", "HW-1", "SW-2", "00112233"};

TEST(PackageReader, Outcomes) {
  const std::string key = packageKey();
  Bytes flipped = writePackage(kValid, key);
  flipped[flipped.size() / 2] ^= 0x10;
  std::string wrongKey = key;
  wrongKey[0] ^= 1;
  // The body's true digest, written in capitals.
  const std::string body = joinFields(kValid);
  std::string seal = md5Hex(reinterpret_cast<const uint8_t*>(body.data()), body.size());
  for (char& c : seal) c = (c >= 'a' && c <= 'f') ? static_cast<char>(c - 32) : c;
  const Bytes content = toBytes(body + seal);

  struct Case {
    const char* what;
    Bytes file;
    LoadOutcome outcome;
  } const cases[] = {
      {"valid", writePackage(kValid, key), LoadOutcome::kLoaded},
      {"empty file (unreadable)", Bytes{}, LoadOutcome::kIllegalOrDamaged},
      {"one byte changed", flipped, LoadOutcome::kIllegalOrDamaged},
      {"enciphered with another key", writePackage(kValid, wrongKey), LoadOutcome::kIllegalOrDamaged},
      {"not enciphered", buildContainer(compressContent(toBytes(joinFields(kValid))), 100),
       LoadOutcome::kIllegalOrDamaged},
      {"upper-case seal", rc4Container(content, key), LoadOutcome::kIllegalOrDamaged},
      {"content under 32 bytes", rc4Container(toBytes("d41d8cd98f00b204e9800998ecf8427"), key),
       LoadOutcome::kIllegalOrDamaged},
      {"empty body sealed: no fields", filePlainBody(""), LoadOutcome::kFormatError},
      {"hardware version missing", filePlainBody("id=1\r\nFirmware=2\r\ndata=00"), LoadOutcome::kFormatError},
      {"later empty id=", filePlainBody("id=1\r\nISPVer=1\r\nFirmware=2\r\ndata=00\r\nid="),
       LoadOutcome::kFormatError},
      {"capital key only", filePlainBody("ID=1\r\nISPVer=1\r\nFirmware=2\r\ndata=00"), LoadOutcome::kFormatError},
      // An image of no bytes cannot be sent: one hex character is refused.
      {"one-character data", filePlainBody("id=1\r\nISPVer=1\r\nFirmware=2\r\ndata=F"), LoadOutcome::kFormatError},
      {"fields after a zero byte", filePlainBody(std::string("id=1\r\nISPVer=1\r\nFirmware=2\0\r\ndata=00", 33)),
       LoadOutcome::kFormatError},
      {"LF-separated: one line holds everything", filePlainBody("id=1\nISPVer=1\nFirmware=2\ndata=00"),
       LoadOutcome::kLoaded},
  };
  for (const Case& c : cases) EXPECT_EQ(loadPackage(c.file, key).outcome, c.outcome) << c.what;
}

TEST(PackageReader, RecordHoldsTheCutTextsAndTheImage) {
  const std::string key = packageKey();
  std::string longId(200, 'x');
  for (size_t n = 0; n < longId.size(); ++n) longId[n] = static_cast<char>('A' + n % 26);
  Bytes image(1000);
  for (size_t n = 0; n < image.size(); ++n) image[n] = static_cast<uint8_t>(n * 31);
  const std::string hw128(128, 'h');
  const std::string sw129 = "S" + std::string(128, 's');

  const LoadResult r = loadPackage(writePackage(packageFields(longId, hw128, sw129, image), key), key);
  ASSERT_EQ(r.outcome, LoadOutcome::kLoaded);
  EXPECT_EQ(r.record.programNumber, longId.substr(72));
  EXPECT_EQ(r.record.hardwareVersion, hw128) << "128 bytes stay whole";
  EXPECT_EQ(r.record.softwareVersion, std::string(128, 's'));
  EXPECT_EQ(r.record.image, image);
  EXPECT_TRUE(r.record.filePath.empty());
}

TEST(PackageReader, ChineseTextsAndOddDataLength) {
  const std::string key = packageKey();
  // "data=" of 0, a, 1: one byte; the odd character is dropped.
  const LoadResult r = loadPackage(
      filePlainBody("id=\xb3\xcc\xd0\xf2\r\nISPVer=\xd3\xb2\xbc\xfe V1\r\nFirmware=\xc9\xfd\xbc\xb6\r\ndata=0a1"), key);
  ASSERT_EQ(r.outcome, LoadOutcome::kLoaded);
  EXPECT_EQ(r.record.programNumber, "程序");
  EXPECT_EQ(r.record.hardwareVersion, "硬件 V1");
  EXPECT_EQ(r.record.softwareVersion, "升级");
  EXPECT_EQ(r.record.image, (Bytes{0x0A}));
}

TEST(PackageReader, ContentShorterThanStatedLengthIsAccepted) {
  const std::string key = packageKey();
  const Bytes content = sealBody(toBytes(joinFields(kValid)));
  const Bytes file = rc4(buildContainer(compressContent(content), static_cast<uint32_t>(content.size() * 3)), key);
  EXPECT_EQ(loadPackage(file, key).outcome, LoadOutcome::kLoaded);
  const Bytes understated = rc4(buildContainer(compressContent(content), 10), key);
  EXPECT_EQ(loadPackage(understated, key).outcome, LoadOutcome::kIllegalOrDamaged);
}

}  // namespace
}  // namespace veltrin
