// RangeRunner: how the library's threads are handed to a step of work over
// indices. Declared at the bottom of the layers so that every layer's steps
// can take one; a program that owns its process makes them.
#ifndef BUBBLEFINDER_BASE_RANGE_RUNNER_H_
#define BUBBLEFINDER_BASE_RANGE_RUNNER_H_

#include <cstddef>
#include <functional>

namespace bubblefinder {

// Runs work(begin, end) over ranges that together cover 0..count-1 exactly
// once, in any order and on any threads, and returns once every range is
// done; an exception thrown by a range comes out of the runner. Work on
// different ranges may run at the same time. An unset runner stands for the
// calling thread alone.
using RangeRunner =
    std::function<void(size_t count, const std::function<void(size_t begin, size_t end)>& work)>;

// Runs work over 0..count-1 through `runner`, or on the calling thread as
// one range when it is unset; nothing at all when count is 0.
inline void runByRanges(const RangeRunner& runner, size_t count,
                        const std::function<void(size_t begin, size_t end)>& work) {
  if (count == 0) return;
  if (runner) {
    runner(count, work);
  } else {
    work(0, count);
  }
}

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_BASE_RANGE_RUNNER_H_
