// Loads packages with 64 KiB, 1 MiB and 8 MiB firmware images in memory and
// prints each load time beside a baseline: the same compressed bytes through
// zlib's inflate plus MD5 of the body, nothing else. Target: load <= 1.5 x.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "package/md5.h"
#include "package/package_key.h"
#include "package/package_reader.h"
#include "package/package_writer.h"
#include "package/rc4.h"

namespace {

using namespace veltrin;
using Clock = std::chrono::steady_clock;

constexpr size_t kSizes[] = {64 * 1024, 1024 * 1024, 8 * 1024 * 1024};
constexpr double kTargetRatio = 1.5;

Bytes firmwareImage(size_t size) {
  // Firmware-like: mostly varied bytes with runs of padding.
  Bytes image(size);
  // A xorshift32 generator with shifts 13, 17 and 5 varies the image bytes. In every 4096-byte
  // stretch, the first 3072 bytes come from the generator and the last 1024 are 0xFF padding.
  uint32_t x = 0x2545F491u;
  for (size_t n = 0; n < size; ++n) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    image[n] = (n % 4096) < 3072 ? static_cast<uint8_t>(x) : 0xFF;
  }
  return image;
}

template <typename F>
double bestMilliseconds(int repeats, F&& run) {
  // Starts above any real time, so the first run always becomes the best.
  double best = 1e300;
  for (int r = 0; r < repeats; ++r) {
    const auto start = Clock::now();
    run();
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

}  // namespace

int main() {
  const std::string key = packageKey();
  std::printf("%-10s %12s %14s %8s %s\n", "image", "load ms", "baseline ms", "ratio", "");
  bool allMet = true;
  for (const size_t size : kSizes) {
    const Bytes image = firmwareImage(size);
    const Bytes file = writePackage(packageFields("PN-BENCH", "HW-1", "SW-2", image), key);
    // The baseline works on the deciphered stream: inflate and seal digest only.
    const Bytes container = rc4(file, key);
    // Bytes 4 to 7 hold the inflated content size, little-endian. For example, the bytes 00 00 10
    // 00 give 0x00100000, which is 1 MiB.
    const uint32_t contentSize = static_cast<uint32_t>(container[4]) | static_cast<uint32_t>(container[5]) << 8 |
                                 static_cast<uint32_t>(container[6]) << 16 |
                                 static_cast<uint32_t>(container[7]) << 24;
    // The 8 MiB case runs 7 times and the smaller ones 30 times, which keeps the total time in
    // check while still taking a best-of figure.
    const int repeats = size >= 8 * 1024 * 1024 ? 7 : 30;

    // Each timed run adds a byte of its result to this volatile, so the compiler cannot drop the
    // work as unused.
    volatile size_t sink = 0;
    const double load = bestMilliseconds(repeats, [&] {
      const LoadResult r = loadPackage(file, key);
      if (r.outcome != LoadOutcome::kLoaded || r.record.image.size() != size) std::abort();
      sink = sink + r.record.image[size / 2];
    });
    const double baseline = bestMilliseconds(repeats, [&] {
      Bytes content(contentSize);
      uLongf produced = contentSize;
      if (uncompress(content.data(), &produced, container.data() + 8, static_cast<uLong>(container.size() - 8)) !=
          Z_OK) {
        std::abort();
      }
      // The digest covers all of the inflated content except its last 32 bytes.
      const Md5Digest digest = md5(content.data(), produced - 32);
      sink = sink + digest[0];
    });
    const double ratio = load / baseline;
    allMet = allMet && ratio <= kTargetRatio;
    // The label shifts the size down to whole units. For example, 65536 >> 10 gives "64 KiB" and
    // 8388608 >> 20 gives "8 MiB".
    std::printf("%-10s %12.2f %14.2f %8.2f %s\n",
                (size >= 1024 * 1024 ? std::to_string(size >> 20) + " MiB" : std::to_string(size >> 10) + " KiB")
                    .c_str(),
                load, baseline, ratio, ratio <= kTargetRatio ? "" : "(over 1.5)");
  }
  std::printf("target: load <= %.1f x baseline: %s\n", kTargetRatio, allMet ? "met" : "NOT met");
  // Exits 0 even when a ratio is over the target; only the printed line reports it.
  return 0;
}
