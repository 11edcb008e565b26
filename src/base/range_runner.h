// RangeRunner: how the library's threads are handed to a step of work over
// indices. Declared at the bottom of the layers so that every layer's steps
// can take one; a program that owns its process makes them.
#ifndef BUBBLEFINDER_BASE_RANGE_RUNNER_H_
#define BUBBLEFINDER_BASE_RANGE_RUNNER_H_

#include <algorithm>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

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

// Runs make(begin, end) over ranges of 0..count-1 as runByRanges() does,
// and gives what the ranges made in the order of the ranges; a range that
// makes nothing (an empty optional) leaves nothing.
template <typename T>
std::vector<T> madeByRanges(const RangeRunner& runner, size_t count,
                            const std::function<std::optional<T>(size_t begin, size_t end)>& make) {
  std::mutex lock;
  std::vector<std::pair<size_t, T>> made;
  runByRanges(runner, count, [&](size_t begin, size_t end) {
    std::optional<T> piece = make(begin, end);
    if (!piece) return;
    const std::lock_guard<std::mutex> guard(lock);
    made.emplace_back(begin, std::move(*piece));
  });
  std::sort(made.begin(), made.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<T> inOrder;
  inOrder.reserve(made.size());
  for (auto& [begin, piece] : made) inOrder.push_back(std::move(piece));
  return inOrder;
}

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_BASE_RANGE_RUNNER_H_
