/*
 * Replaces the global operator new and delete so that tests can count live blocks and make chosen
 * allocations fail. The new forms end in allocate(), which counts the request, checks it against
 * two independent triggers and only then asks the C library for memory; the delete forms end in
 * release(). The counters are shared by the whole process, so a test arms a trigger, runs its
 * call, disarms, and then reads the outcome.
 */
#include "counting_allocator.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(_WIN32)
#include <malloc.h>
#endif

namespace bubblefinder::reliability {
namespace {

// One thread runs the library; plain counters are enough. Kept free of any
// allocation of their own.
size_t gLive = 0;
size_t gCount = 0;
size_t gFailAt = 0;    // 0: nothing armed
size_t gFailFrom = 0;  // 0: no size fails
// Sticky until the next arming: disarm() leaves it set, so a test can still ask after a scoped
// failure has ended.
bool gFailed = false;

void* allocate(size_t size, size_t alignment) {
  ++gCount;
  // Refused requests count too. With gFailAt at 3, requests 1 and 2 succeed, 3 returns null and 4
  // succeeds again, since the count has moved past the equality.
  if ((gFailAt != 0 && gCount == gFailAt) || (gFailFrom != 0 && size >= gFailFrom)) {
    gFailed = true;
    return nullptr;
  }
  // malloc(0) may return null, which the throwing forms would report as exhausted memory.
  if (size == 0) size = 1;
  void* block = nullptr;
#if defined(_WIN32)
  // Windows frees an aligned block with a function of its own, so every
  // block is an aligned one.
  block = _aligned_malloc(size, std::max(alignment, alignof(std::max_align_t)));
#else
  if (alignment <= alignof(std::max_align_t)) {
    block = std::malloc(size);
  } else if (posix_memalign(&block, alignment, size) != 0) {
    // After a failure posix_memalign need not leave a usable value in the pointer.
    block = nullptr;
  }
#endif
  if (block != nullptr) ++gLive;
  return block;
}

void* allocateOrThrow(size_t size, size_t alignment) {
  void* block = allocate(size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void release(void* block) {
  if (block == nullptr) return;
  // Matches the increment made only for blocks really obtained; null has returned above, so
  // deleting it cannot unbalance the count.
  --gLive;
#if defined(_WIN32)
  _aligned_free(block);
#else
  std::free(block);
#endif
}

constexpr size_t kPlain = alignof(std::max_align_t);

}  // namespace

// Passing 0 arms nothing but still restarts the count and clears the outcome. Live blocks are not
// reset, because earlier ones may still be released.
void failAllocation(size_t n) {
  gCount = 0;
  gFailAt = n;
  gFailed = false;
}

void failAllocationsOf(size_t bytes) {
  gCount = 0;
  gFailFrom = bytes;
  gFailed = false;
}

void disarm() {
  gCount = 0;
  gFailAt = 0;
  gFailFrom = 0;
}

bool allocationFailed() { return gFailed; }
size_t allocationsSinceArming() { return gCount; }
size_t liveBlocks() { return gLive; }

}  // namespace bubblefinder::reliability

using bubblefinder::reliability::allocate;
using bubblefinder::reliability::allocateOrThrow;
using bubblefinder::reliability::kPlain;
using bubblefinder::reliability::release;

void* operator new(size_t size) { return allocateOrThrow(size, kPlain); }
void* operator new[](size_t size) { return allocateOrThrow(size, kPlain); }
// Goes straight to allocate(), as an exception leaving a noexcept function would end the program.
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate(size, kPlain); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate(size, kPlain); }
void* operator new(size_t size, std::align_val_t a) {
  return allocateOrThrow(size, static_cast<size_t>(a));
}
void* operator new[](size_t size, std::align_val_t a) {
  return allocateOrThrow(size, static_cast<size_t>(a));
}
void* operator new(size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<size_t>(a));
}
void* operator new[](size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(size, static_cast<size_t>(a));
}

void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, size_t) noexcept { release(block); }
void operator delete[](void* block, size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, size_t, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  release(block);
}
