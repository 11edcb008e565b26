// Work over the indices 0..count-1 spread over several threads, for
// programs that own their process: a host's call always runs on the
// caller's thread.
#ifndef BUBBLEFINDER_INTERFACE_PARALLEL_RANGES_H_
#define BUBBLEFINDER_INTERFACE_PARALLEL_RANGES_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/range_runner.h"

namespace bubblefinder {

// Ranges are never cut shorter than this, so that each one's set-up is
// worth it.
inline constexpr size_t kLeastRange = 2048;

// Threads kept for work by ranges, so that a program that runs such work
// again and again starts its threads once: starting them costs more than
// a short piece of work. Each run() cuts 0..count-1 into ranges, none of
// them empty, that together cover it exactly once: the calling thread and
// the helpers take them in turn, a few per thread so that a slow range does
// not hold up the rest, and run() returns once every range is done. When a
// range throws, no further range is started and the first exception comes
// out of run(), after every range begun has ended. A helper that cannot be
// started leaves its share to the others. Helpers that have finished stay
// awake a short while for the next run before they sleep.
// REQUIRES: run() is called from one thread at a time, never from a range.
class RangeThreads {
 public:
  // `threads` counts the calling thread: threads - 1 helpers.
  explicit RangeThreads(unsigned threads);
  ~RangeThreads();
  RangeThreads(const RangeThreads&) = delete;
  RangeThreads& operator=(const RangeThreads&) = delete;

  // REQUIRES: leastRange >= 1
  void run(size_t count, const std::function<void(size_t begin, size_t end)>& work,
           size_t leastRange = kLeastRange);
  // run() with the least range as a RangeRunner, valid while the threads live.
  RangeRunner runner() {
    return
        [this](size_t count, const std::function<void(size_t, size_t)>& work) { run(count, work); };
  }

 private:
  // Takes ranges of the current work until none is left.
  void takeRanges();
  void help();

  const size_t threads_;
  std::vector<std::thread> helpers_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable done_;
  // Raised for each work that helpers may join, and once more to stop them.
  std::atomic<uint64_t> generation_{0};
  // Under lock_: whether helpers may still join the current work, how many
  // are in it, whether they are to end, and the first exception.
  bool open_ = false;
  size_t joined_ = 0;
  bool stopping_ = false;
  std::exception_ptr failure_;
  // The current work, written before generation_ is raised.
  const std::function<void(size_t, size_t)>* work_ = nullptr;
  size_t count_ = 0;
  size_t length_ = 0;
  size_t ranges_ = 0;
  std::atomic<size_t> next_{0};
};

// Runs work(begin, end) over ranges as RangeThreads::run() does, with up to
// threads - 1 helpers started for this work alone.
// REQUIRES: leastRange >= 1
void runRangesInParallel(unsigned threads, size_t count,
                         const std::function<void(size_t begin, size_t end)>& work,
                         size_t leastRange = kLeastRange);

// runRangesInParallel() on `threads` threads as a RangeRunner: each run
// starts the helpers it needs.
inline RangeRunner rangesInParallel(unsigned threads) {
  return [threads](size_t count, const std::function<void(size_t, size_t)>& work) {
    runRangesInParallel(threads, count, work);
  };
}

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_INTERFACE_PARALLEL_RANGES_H_
