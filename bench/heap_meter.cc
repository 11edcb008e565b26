/*
 * Sends the global operator new and delete to malloc and free and keeps two relaxed atomic
 * counters, the bytes in use and their peak. Both allocate and release size a block by
 * malloc_usable_size, so that what one adds the other takes off. The counters need no run-time
 * initialization, so allocations made by static constructors count too.
 */
#include "heap_meter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace bubblefinder::bench {
namespace {

// Counted by the size malloc really reserved, which is what a block costs
// and which free() can tell again without a header of our own.
std::atomic<size_t> gInUse{0};
std::atomic<size_t> gPeak{0};

void* allocate(size_t size, bool throwing) {
  // malloc(0) may return null, which would pass for a failure here.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) {
    if (throwing) throw std::bad_alloc();
    return nullptr;
  }
  // fetch_add returns the sum before the addition, so the size is added again: 100 in use and a
  // block of 24 give 124.
  const size_t now = gInUse.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) +
                     malloc_usable_size(block);
  size_t peak = gPeak.load(std::memory_order_relaxed);
  // A failed exchange reloads `peak`, so the loop ends once another thread has stored one as high.
  while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
  return block;
}

void release(void* block) {
  if (block == nullptr) return;
  // The size can be asked for only while the block is still allocated.
  gInUse.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

size_t heapInUse() { return gInUse.load(std::memory_order_relaxed); }
size_t heapPeak() { return gPeak.load(std::memory_order_relaxed); }
void resetHeapPeak() { gPeak.store(heapInUse(), std::memory_order_relaxed); }

}  // namespace bubblefinder::bench

using bubblefinder::bench::allocate;
using bubblefinder::bench::release;

void* operator new(size_t size) { return allocate(size, true); }
void* operator new[](size_t size) { return allocate(size, true); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate(size, false); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate(size, false); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, size_t) noexcept { release(block); }
void operator delete[](void* block, size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
