// The reliability tests' own global operator new and delete (every form,
// throwing and nothrow, plain and aligned): malloc and free underneath, with
// a count of live blocks and a trigger that makes one chosen allocation
// fail. Linked into the test executables only, never into the library,
// whose allocations all go through these forms.
#ifndef BUBBLEFINDER_TESTS_RELIABILITY_COUNTING_ALLOCATOR_H_
#define BUBBLEFINDER_TESTS_RELIABILITY_COUNTING_ALLOCATOR_H_

#include <cstddef>

namespace bubblefinder::reliability {

// Makes the n-th allocation from now on fail (n >= 1): the throwing forms
// throw std::bad_alloc, the nothrow forms return null. Only that one fails;
// the allocations before and after it succeed.
void failAllocation(size_t n);
// Lets every allocation succeed again.
void disarm();
// Whether the armed failure has happened since failAllocation().
bool allocationFailed();
// How many allocations were made since the last failAllocation() or disarm().
size_t allocationsSinceArming();

// Makes every allocation of at least `bytes` fail until disarm(), as when
// memory runs out for large blocks only.
void failAllocationsOf(size_t bytes);

// Blocks allocated and not yet released.
size_t liveBlocks();

// Fails the n-th allocation for the length of one scope.
class ScopedAllocationFailure {
 public:
  explicit ScopedAllocationFailure(size_t n) { failAllocation(n); }
  ~ScopedAllocationFailure() { disarm(); }
  ScopedAllocationFailure(const ScopedAllocationFailure&) = delete;
  ScopedAllocationFailure& operator=(const ScopedAllocationFailure&) = delete;
};

// Fails every allocation of at least `bytes` for the length of one scope;
// 0 fails nothing.
class ScopedLargeAllocationFailure {
 public:
  explicit ScopedLargeAllocationFailure(size_t bytes) {
    if (bytes != 0) failAllocationsOf(bytes);
  }
  ~ScopedLargeAllocationFailure() { disarm(); }
  ScopedLargeAllocationFailure(const ScopedLargeAllocationFailure&) = delete;
  ScopedLargeAllocationFailure& operator=(const ScopedLargeAllocationFailure&) = delete;
};

}  // namespace bubblefinder::reliability

#endif  // BUBBLEFINDER_TESTS_RELIABILITY_COUNTING_ALLOCATOR_H_
