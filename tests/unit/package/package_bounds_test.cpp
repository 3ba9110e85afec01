// Crafted packages cost bounded memory: a stream that inflates past the
// content bound, or a file stating a huge L, is refused or loaded without
// memory growing past a small multiple of the bound; a bound-sized image loads.
#include <gtest/gtest.h>

#include <string>

#include "allocation_meter.h"
#include "package/fields.h"
#include "package/hex.h"
#include "package/package_format.h"
#include "package/package_key.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "package/rc4.h"
#include "package/seal.h"
#include "package/unpack.h"

namespace veltrin {
namespace {

using testing::allocationPeakSinceReset;
using testing::resetAllocationPeak;

constexpr size_t kMiB = size_t{1} << 20;

// A validly sealed package whose "data=" line holds `hexLength` characters of
// one repeated digit: it compresses about a thousandfold.
Bytes sealedPackageWithHex(size_t hexLength, const std::string& key) {
  std::string body = "id=PN\r\nISPVer=HW\r\nFirmware=SW\r\ndata=";
  body.append(hexLength, 'A');
  return writePackageBody(toBytes(body), key);
}

LoadOutcome loadMeasured(Bytes file, const std::string& key, size_t& peak) {
  resetAllocationPeak();
  const LoadOutcome outcome = loadPackage(std::move(file), key).outcome;
  peak = allocationPeakSinceReset();
  return outcome;
}

TEST(PackageBounds, StreamInflatingPastTheBoundIsRefusedAtTheBoundsCost) {
  const std::string key = packageKey();
  // Past the bound and sealed correctly, so only the bound refuses it.
  const Bytes file = sealedPackageWithHex(kMaxContentSize + 4 * kMiB, key);
  ASSERT_LT(file.size(), kMiB) << "the crafted file is small";
  size_t peak = 0;
  EXPECT_EQ(loadMeasured(file, key, peak), LoadOutcome::kIllegalOrDamaged);
  EXPECT_LT(peak, kMaxContentSize + 4 * kMiB) << "memory stops at the bound";
}

TEST(PackageBounds, ImageOfTheBoundLoadsAndOneByteMoreIsRefused) {
  const std::string key = packageKey();
  Bytes image(kMaxImageSize);
  for (size_t n = 0; n < image.size(); ++n) image[n] = static_cast<uint8_t>((n * 131) >> 9);
  const Bytes file = writePackage(packageFields("PN", "HW", "SW", image), key);
  size_t peak = 0;
  resetAllocationPeak();
  const LoadResult loaded = loadPackage(file, key);
  peak = allocationPeakSinceReset();
  ASSERT_EQ(loaded.outcome, LoadOutcome::kLoaded);
  EXPECT_EQ(loaded.record.image, image);
  // File, content (hex: two bytes per image byte) and image, one copy each,
  // with room for one transient copy of the content.
  EXPECT_LT(peak, file.size() + 2 * 2 * kMaxContentSize + kMaxImageSize) << "peak " << peak;

  image.push_back(0x5A);
  EXPECT_EQ(loadPackage(writePackage(packageFields("PN", "HW", "SW", image), key), key).outcome,
            LoadOutcome::kIllegalOrDamaged);
}

TEST(PackageBounds, HugeStatedLengthCostsWhatTheStreamInflates) {
  const std::string key = packageKey();
  // 1 MiB of incompressible-ish content stating L just under 1 GiB (2 x L
  // still positive): the old reader sized its output from L.
  Bytes content(kMiB);
  uint32_t x = 0x9E3779B9u;
  for (uint8_t& b : content) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<uint8_t>(x);
  }
  const Bytes container = buildContainer(compressContent(content), 0x3FFFFFFFu);
  size_t peak = 0;
  resetAllocationPeak();
  const Bytes out = unpack(container);
  peak = allocationPeakSinceReset();
  EXPECT_EQ(out, content);
  EXPECT_LT(peak, 16 * kMiB) << "peak " << peak;

  // Through the reader the same stream fails its seal, still at little cost.
  size_t loadPeak = 0;
  EXPECT_EQ(loadMeasured(rc4(container, key), key, loadPeak), LoadOutcome::kIllegalOrDamaged);
  EXPECT_LT(loadPeak, 16 * kMiB) << "peak " << loadPeak;
}

TEST(PackageBounds, FileLargerThanAnyPackageIsRefusedUnread) {
  const std::string key = packageKey();
  Bytes file = sealedPackageWithHex(64, key);
  ASSERT_EQ(loadPackage(file, key).outcome, LoadOutcome::kLoaded);
  // Trailing bytes after the stream end are ignored, except past the file bound.
  file.resize(kMaxPackageFileSize + 1, 0);
  size_t peak = 0;
  EXPECT_EQ(loadMeasured(std::move(file), key, peak), LoadOutcome::kIllegalOrDamaged);
  EXPECT_LT(peak, kMiB) << "no copy of the file is made";
}

// One line that repeats a key millions of times (sealed, such a body
// compresses to about 61 KB): finding the values costs no memory per
// occurrence, and the load keeps each value's text only.
TEST(PackageBounds, RepeatedKeyLineCostsNoMorePerRepetition) {
  struct Case {
    const char* what;
    std::string unit;  // repeated on the first line
  } const cases[] = {
      {"id=x repeated", "id=x"},
      {"every key on one line", "id=xISPVer=Firmware=data="},
  };
  constexpr size_t kLineSize = 16 * kMiB;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string body;
    body.reserve(kLineSize + 64);
    while (body.size() < kLineSize) body += c.unit;
    body += "\r\nISPVer=H\r\nFirmware=S\r\ndata=00";

    resetAllocationPeak();
    const FieldValues values = extractFieldValues(body);
    EXPECT_LT(allocationPeakSinceReset(), 4096u) << "no memory per occurrence";
    // The program number: the line without any "id=".
    std::string tail;
    for (int n = 0; n < 128; ++n) tail += c.unit.substr(3);
    const std::string text = values.values[0].text();
    EXPECT_EQ(text.size(), (kLineSize + c.unit.size() - 1) / c.unit.size() * (c.unit.size() - 3));
    EXPECT_EQ(text.substr(text.size() - 128), tail.substr(tail.size() - 128));

    const std::string key = packageKey();
    const Bytes file = writePackageBody(toBytes(body), key);
    std::string().swap(body);
    size_t peak = 0;
    resetAllocationPeak();
    const LoadResult loaded = loadPackage(file, key);
    peak = allocationPeakSinceReset();
    ASSERT_EQ(loaded.outcome, LoadOutcome::kLoaded);
    EXPECT_EQ(loaded.record.programNumber, text.substr(text.size() - 128));
    // The content, the unpacker's transient copy of it, one value's text.
    EXPECT_LT(peak, 3 * kLineSize) << "peak " << peak;
  }
}

TEST(PackageBounds, SmallerBoundRefusesContentPastIt) {
  const Bytes content(5000, 'x');
  const Bytes container = buildContainer(compressContent(content), 5000);
  EXPECT_EQ(unpack(container, 5000), content) << "exactly the bound";
  EXPECT_TRUE(unpack(container, 4999).empty()) << "one byte past it";
  EXPECT_EQ(unpack(container, 100000), content);
}

}  // namespace
}  // namespace veltrin
