#include "package/unpack.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace veltrin {
namespace {

uint32_t readLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Hex text of firmware inflates to a few times its compressed size: the first
// output chunk is sized from the input by this ratio (and by the stated length,
// which an honest writer sets exactly), so that honest packages inflate in one
// piece while a small file stating a huge L commits little.
constexpr uint64_t kFirstChunkRatio = 8;
constexpr uint64_t kChunkFloor = 64 * 1024;
// zlib counts in uInt; feed and fill at most this much per call.
constexpr uint64_t kMaxZlibStep = 1u << 30;

// Output as a list of chunks: growing never copies what is already inflated,
// and a stream that outgrows the bound costs the bound, not twice it.
class ChunkedOutput {
 public:
  explicit ChunkedOutput(uint64_t limit) : limit_(limit) {}

  // Room to inflate into; false when the bound is reached.
  bool room(uint64_t firstSize, uint8_t*& at, uint64_t& size) {
    if (chunks_.empty() || filled_ == chunks_.back().size()) {
      if (total_ >= limit_) return false;
      const uint64_t next = chunks_.empty() ? firstSize : std::max(total_, kChunkFloor);
      chunks_.emplace_back(static_cast<size_t>(std::min(next, limit_ - total_)));
      filled_ = 0;
    }
    at = chunks_.back().data() + filled_;
    size = std::min<uint64_t>(chunks_.back().size() - filled_, kMaxZlibStep);
    return true;
  }

  void produced(uint64_t n) {
    filled_ += n;
    total_ += n;
  }

  Bytes take() {
    if (chunks_.size() == 1) {
      chunks_.front().resize(static_cast<size_t>(total_));
      return std::move(chunks_.front());
    }
    Bytes out;
    out.reserve(static_cast<size_t>(total_));
    for (Bytes& chunk : chunks_) {
      const size_t used = &chunk == &chunks_.back() ? static_cast<size_t>(filled_) : chunk.size();
      out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(used));
      Bytes().swap(chunk);
    }
    return out;
  }

 private:
  uint64_t limit_;
  std::vector<Bytes> chunks_;
  uint64_t filled_ = 0;
  uint64_t total_ = 0;
};

// Inflates the whole stream into `output`; true when it reached its end.
bool inflateAll(const uint8_t* input, uint64_t inputSize, uint64_t firstChunk, ChunkedOutput& output) {
  z_stream zs{};
  if (inflateInit2(&zs, kZlibWindowBits) != Z_OK) return false;
  uint64_t inputLeft = inputSize;
  int rc = Z_OK;
  try {
    for (;;) {
      if (zs.avail_in == 0 && inputLeft > 0) {
        const uint64_t step = std::min(inputLeft, kMaxZlibStep);
        zs.next_in = const_cast<Bytef*>(input + (inputSize - inputLeft));
        zs.avail_in = static_cast<uInt>(step);
        inputLeft -= step;
      }
      uint8_t* at = nullptr;
      uint64_t room = 0;
      if (!output.room(firstChunk, at, room)) break;  // the content does not fit the bound
      zs.next_out = at;
      zs.avail_out = static_cast<uInt>(room);
      rc = inflate(&zs, inputLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
      output.produced(room - zs.avail_out);
      if (rc == Z_STREAM_END) break;
      if (rc == Z_OK) continue;
      // Z_BUF_ERROR with output room left and no input to come means the
      // stream is truncated.
      if (rc == Z_BUF_ERROR && (zs.avail_out == 0 || (zs.avail_in == 0 && inputLeft > 0))) continue;
      break;
    }
  } catch (const std::bad_alloc&) {
    rc = Z_MEM_ERROR;
  }
  const bool closed = inflateEnd(&zs) == Z_OK;
  return rc == Z_STREAM_END && closed;
}

}  // namespace

Bytes unpack(const Bytes& container, size_t maxContent) {
  if (container.size() < kContainerHeaderSize) return {};
  if (readLe32(container.data()) != kContainerMagic) return {};

  // Capacity is 2 x L as a 32-bit signed number: L >= 2^30 wraps or
  // overflows to a value that is not positive, which fails here.
  const uint32_t statedLength = readLe32(container.data() + 4);
  const int32_t capacity = static_cast<int32_t>(statedLength * 2u);
  if (capacity <= 0) return {};
  const uint64_t limit = std::min<uint64_t>(static_cast<uint64_t>(capacity), maxContent);
  if (limit == 0) return {};

  const uint8_t* input = container.data() + kContainerHeaderSize;
  const uint64_t inputSize = container.size() - kContainerHeaderSize;
  const uint64_t likely = std::min<uint64_t>(statedLength, inputSize * kFirstChunkRatio);
  const uint64_t firstChunk = std::min(limit, std::max(likely, kChunkFloor));

  try {
    ChunkedOutput output(limit);
    if (!inflateAll(input, inputSize, firstChunk, output)) return {};
    return output.take();
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace veltrin
