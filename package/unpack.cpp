#include "package/unpack.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

#include "package/package_format.h"

namespace veltrin {
namespace {

uint32_t readLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Deflate never expands more than about 1032:1; this bounds the first
// allocation by what the input can possibly produce.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kFirstChunkFloor = 64 * 1024;
// zlib counts in uInt; feed and fill at most this much per call.
constexpr uint64_t kMaxZlibStep = 1u << 30;

}  // namespace

Bytes unpack(const Bytes& container) {
  if (container.size() < kContainerHeaderSize) return {};
  if (readLe32(container.data()) != kContainerMagic) return {};

  // Capacity is 2 x L as a 32-bit signed number: L >= 2^30 wraps or
  // overflows to a value that is not positive, which fails here.
  const uint32_t statedLength = readLe32(container.data() + 4);
  const int32_t capacity = static_cast<int32_t>(statedLength * 2u);
  if (capacity <= 0) return {};
  const uint64_t limit = static_cast<uint64_t>(capacity);

  const uint8_t* input = container.data() + kContainerHeaderSize;
  const uint64_t inputSize = container.size() - kContainerHeaderSize;
  const uint64_t reachable = inputSize * kMaxInflateRatio + kFirstChunkFloor;
  // An honest writer states the exact content length: start there.
  uint64_t size = std::min({limit, static_cast<uint64_t>(statedLength), reachable});
  size = std::max<uint64_t>(size, std::min(limit, kFirstChunkFloor));

  z_stream zs{};
  if (inflateInit2(&zs, kZlibWindowBits) != Z_OK) return {};
  Bytes out(size);
  uint64_t inputLeft = inputSize;
  uint64_t produced = 0;
  int rc = Z_OK;
  for (;;) {
    if (zs.avail_in == 0 && inputLeft > 0) {
      const uint64_t step = std::min(inputLeft, kMaxZlibStep);
      zs.next_in = const_cast<Bytef*>(input + (inputSize - inputLeft));
      zs.avail_in = static_cast<uInt>(step);
      inputLeft -= step;
    }
    if (produced == out.size()) {
      if (out.size() >= limit) break;  // the content does not fit in 2 x L
      out.resize(std::min(limit, out.size() * 2));
    }
    const uint64_t room = std::min<uint64_t>(out.size() - produced, kMaxZlibStep);
    zs.next_out = out.data() + produced;
    zs.avail_out = static_cast<uInt>(room);
    rc = inflate(&zs, inputLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
    produced += room - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc == Z_OK) continue;
    // Z_BUF_ERROR with output room left and no input to come means the
    // stream is truncated.
    if (rc == Z_BUF_ERROR && (zs.avail_out == 0 || (zs.avail_in == 0 && inputLeft > 0))) continue;
    break;
  }
  const bool closed = inflateEnd(&zs) == Z_OK;
  if (rc != Z_STREAM_END || !closed) return {};
  out.resize(produced);
  return out;
}

}  // namespace veltrin
