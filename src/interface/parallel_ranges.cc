#include "interface/parallel_ranges.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace bubblefinder {

void runRangesInParallel(unsigned threads, size_t count,
                         const std::function<void(size_t begin, size_t end)>& work,
                         size_t leastRange) {
  constexpr size_t kRangesPerThread = 4;
  const size_t workers = std::max(threads, 1u);
  const size_t most = (count + leastRange - 1) / leastRange;
  const size_t ranges = std::min(most, workers * kRangesPerThread);
  if (ranges <= 1) {
    if (count != 0) work(0, count);
    return;
  }
  const size_t length = (count + ranges - 1) / ranges;
  std::atomic<size_t> next{0};
  std::mutex lock;
  std::exception_ptr failure;
  auto takeRanges = [&] {
    try {
      for (size_t r = next.fetch_add(1); r < ranges; r = next.fetch_add(1)) {
        const size_t begin = r * length;
        if (begin >= count) break;
        work(begin, std::min(count, begin + length));
      }
    } catch (...) {
      const std::lock_guard<std::mutex> guard(lock);
      if (!failure) failure = std::current_exception();
      next.store(ranges);
    }
  };
  std::vector<std::thread> helpers;
  const size_t wanted = std::min(workers, ranges) - 1;
  try {
    helpers.reserve(wanted);
    while (helpers.size() < wanted) helpers.emplace_back(takeRanges);
  } catch (...) {
    // Fewer threads than asked for: those running share the ranges.
  }
  takeRanges();
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace bubblefinder
