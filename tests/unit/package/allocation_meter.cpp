/*
 * Replaces the global new and delete so every block is malloc'd with a header in front holding its
 * requested size. take adds that size to held and raises peak, give subtracts it using the header,
 * and the reset and read functions report peak relative to base, the bytes held at the last reset.
 */
#include "allocation_meter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Each block carries its size in front, so deletes without a size are counted too.
constexpr size_t kHeader = alignof(std::max_align_t);

std::atomic<size_t> held{0};
std::atomic<size_t> peak{0};
std::atomic<size_t> base{0};

void* take(size_t size) {
  void* raw = std::malloc(size + kHeader);
  if (raw == nullptr) throw std::bad_alloc();
  *static_cast<size_t*>(raw) = size;
  const size_t now = held.fetch_add(size) + size;
  size_t seen = peak.load();
  // A failed exchange reloads seen, so the loop retries only while another thread hasn't already
  // raised peak to at least now; this loop itself never lowers peak.
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  return static_cast<char*>(raw) + kHeader;
}

void give(void* p) {
  if (p == nullptr) return;
  void* raw = static_cast<char*>(p) - kHeader;
  held.fetch_sub(*static_cast<size_t*>(raw));
  std::free(raw);
}

}  // namespace

void* operator new(size_t size) { return take(size); }
void* operator new[](size_t size) { return take(size); }
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, size_t) noexcept { give(p); }
void operator delete[](void* p, size_t) noexcept { give(p); }

namespace veltrin::testing {

void resetAllocationPeak() {
  base = held.load();
  peak = base.load();
}

size_t allocationPeakSinceReset() { return peak.load() - base.load(); }

}  // namespace veltrin::testing
