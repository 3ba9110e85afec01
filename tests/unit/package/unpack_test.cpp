// Container header and zlib stream: which containers unpack, and to what.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

#include "package/package_writer.h"
#include "package/unpack.h"

namespace veltrin {
namespace {

// Byte n is the low eight bits of n*7 + n/251; the n/251 term shifts the pattern after every 251
// bytes, so the sequence does not simply repeat every 256 bytes.
Bytes contentOf(size_t size) {
  Bytes content(size);
  for (size_t n = 0; n < size; ++n) content[n] = static_cast<uint8_t>(n * 7 + n / 251);
  return content;
}

// A raw deflate stream (no zlib header) or a gzip stream of `content`.
Bytes deflateWith(const Bytes& content, int windowBits) {
  z_stream zs{};
  // By zlib's windowBits convention, -15 gives a raw deflate stream and 31 a gzip-wrapped one.
  // EXPECT is used rather than ASSERT because ASSERT can only be used in functions returning void,
  // and this one returns Bytes.
  EXPECT_EQ(deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound plus a 32-byte margin lets one Z_FINISH call write the whole stream, which the
  // Z_STREAM_END check below relies on.
  Bytes out(deflateBound(&zs, content.size()) + 32);
  zs.next_in = const_cast<Bytef*>(content.data());
  zs.avail_in = static_cast<uInt>(content.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  // Trim the buffer to the bytes deflate actually wrote.
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// The header's stated length L caps the output at 2 x L bytes, worked in 32 bits. With 1000 bytes
// of content, L = 500 allows exactly 1000 and passes, while L = 499 allows 998 and fails.
// 0x80000000 doubles to 0 and 0x40000000 to 0x80000000, and both are refused; 0x3FFFFFFF doubles
// to 0x7FFFFFFE, the largest that is accepted.
TEST(Unpack, StatedLengthBoundsTheOutput) {
  const Bytes content = contentOf(1000);
  const Bytes stream = compressContent(content);
  struct Case {
    const char* what;
    uint32_t statedLength;
    bool unpacks;
  } const cases[] = {
      {"exact length", 1000, true},
      {"content shorter than L is accepted", 5000, true},
      {"content of exactly 2 x L fits", 500, true},
      {"content one byte over 2 x L", 499, false},
      {"content far over 2 x L", 10, false},
      {"L = 0", 0, false},
      {"2 x L wraps to 0", 0x80000000u, false},
      {"2 x L is negative as 32-bit signed", 0x40000000u, false},
      {"2 x L is negative (L = 0xFFFFFFFF)", 0xFFFFFFFFu, false},
      // Near 2 GiB of permitted output, stated by a small file: the output
      // grows with the inflated data instead of being reserved up front.
      {"largest positive 2 x L", 0x3FFFFFFFu, true},
  };
  for (const Case& c : cases) {
    // One compressed stream serves every case; only the length written into the header changes.
    const Bytes out = unpack(buildContainer(stream, c.statedLength));
    if (c.unpacks) {
      EXPECT_EQ(out, content) << c.what;
    } else {
      // A refused container comes back as an empty result, never as partial output.
      EXPECT_TRUE(out.empty()) << c.what;
    }
  }
}

TEST(Unpack, RejectsBadHeadersAndDamagedStreams) {
  const Bytes content = contentOf(300);
  const Bytes good = buildContainer(compressContent(content), 300);
  // The untouched container must unpack first, so each failure below can only come from its one
  // change.
  ASSERT_EQ(unpack(good), content);

  Bytes wrongMagic = good;
  // Byte 3 lies inside the 8-byte header, so this case can fail only on the header check.
  wrongMagic[3] = 0x04;  // the rest is still a valid zlib stream
  Bytes corrupt = good;
  corrupt[good.size() / 2] ^= 0x55;
  Bytes badAdler = good;
  // The last byte belongs to the zlib stream's closing Adler-32 checksum, so the inflated data is
  // intact but its check fails.
  badAdler.back() ^= 0x01;
  // Dropping five bytes removes the whole 4-byte checksum and one byte of deflate data.
  const Bytes truncated(good.begin(), good.end() - 5);
  const Bytes headerOnly(good.begin(), good.begin() + 8);
  const Bytes sevenBytes(good.begin(), good.begin() + 7);

  struct Case {
    const char* what;
    Bytes container;
  } const cases[] = {
      {"wrong magic", wrongMagic},
      {"corrupt deflate data", corrupt},
      {"Adler-32 mismatch", badAdler},
      {"truncated stream", truncated},
      {"header without a stream", headerOnly},
      {"fewer than 8 bytes", sevenBytes},
      {"empty", Bytes{}},
      {"raw deflate without zlib header", buildContainer(deflateWith(content, -15), 300)},
      {"gzip stream", buildContainer(deflateWith(content, 31), 300)},
  };
  // The last two cases show that only a zlib-wrapped stream is taken; raw deflate and gzip of the
  // same content are refused.
  for (const Case& c : cases) EXPECT_TRUE(unpack(c.container).empty()) << c.what;
}

TEST(Unpack, LargeContentGrowsPastTheFirstChunk) {
  // Highly compressible: the output must grow several times from a small start.
  const Bytes content(3 * 1024 * 1024 + 17, 'A');
  const Bytes stream = compressContent(content);
  EXPECT_EQ(unpack(buildContainer(stream, static_cast<uint32_t>(content.size()))), content);
  // L = 64 permits only 128 bytes of the 3 MiB output.
  EXPECT_EQ(unpack(buildContainer(stream, 64)).size(), 0u) << "far more than 2 x L";
  // The content is 3145745 bytes, so L = 1572873, and 2 x L = 3145746 just covers it.
  EXPECT_EQ(unpack(buildContainer(stream, static_cast<uint32_t>(content.size() / 2 + 1))), content)
      << "the stated length may understate the content by up to half";
}

TEST(Unpack, BytesAfterTheStreamEndAreIgnored) {
  const Bytes content = contentOf(100);
  Bytes container = buildContainer(compressContent(content), 100);
  // Two bytes after the zlib stream's end; unpack stops at the stream end and still returns the
  // content.
  container.push_back(0xEE);
  container.push_back(0xFF);
  EXPECT_EQ(unpack(container), content);
}

}  // namespace
}  // namespace veltrin
