// Work over the indices 0..count-1 spread over several threads, for
// programs that own their process: a host's call always runs on the
// caller's thread.
#ifndef BUBBLEFINDER_INTERFACE_PARALLEL_RANGES_H_
#define BUBBLEFINDER_INTERFACE_PARALLEL_RANGES_H_

#include <cstddef>
#include <functional>

namespace bubblefinder {

// Ranges are never cut shorter than this, so that each one's set-up is
// worth it.
inline constexpr size_t kLeastRange = 2048;

// Runs work(begin, end) over ranges, none of them empty, that together cover
// 0..count-1 exactly once: the calling thread and up to threads - 1 more take the ranges in
// turn, a few per thread so that a slow range does not hold up the rest.
// Returns once every range is done. When a range throws, no further range
// is started and the first exception comes out here, after every thread has
// ended. A thread that cannot be started leaves its share to the others.
// REQUIRES: leastRange >= 1
void runRangesInParallel(unsigned threads, size_t count,
                         const std::function<void(size_t begin, size_t end)>& work,
                         size_t leastRange = kLeastRange);

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_INTERFACE_PARALLEL_RANGES_H_
