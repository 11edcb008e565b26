// RangeCrew: threads started for work of their own that first help their
// starter with work over ranges of indices, so that the runs of ranges
// before that work start no threads of their own.
#ifndef BUBBLEFINDER_INTERFACE_RANGE_CREW_H_
#define BUBBLEFINDER_INTERFACE_RANGE_CREW_H_

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>

#include "bubbles/bubble_list.h"

namespace bubblefinder {

// One thread runs work over ranges (run(), or the RangeRunner of runner());
// any number of other threads serve() until that thread releases them.
// A run covers 0..count-1 exactly once with ranges, none of them empty,
// a few per thread so that a slow range does not hold up the rest; the
// running thread takes ranges too, so a run ends even if no thread serves.
// When a range throws, no further range of its run is started and the
// first exception comes out of run() once the run's other ranges are done.
// REQUIRES: the crew outlives every serve(), and release() is called once
// no more runs will come, even when run() throws.
class RangeCrew {
 public:
  // REQUIRES: leastRange >= 1, helpers is about how many threads serve.
  RangeCrew(unsigned helpers, size_t leastRange);

  void run(size_t count, const std::function<void(size_t begin, size_t end)>& work);
  // run() as a RangeRunner, valid while the crew lives.
  RangeRunner runner() {
    return
        [this](size_t count, const std::function<void(size_t, size_t)>& work) { run(count, work); };
  }

  // Takes ranges of the runs until release(), and calls prepare() once: the
  // first time it finds no range to take after a run has begun, while the
  // running thread works on its own, or at the release if no run began.
  // An exception from prepare() comes out here.
  void serve(const std::function<void()>& prepare);
  void release();

 private:
  // Takes the run's next range and works it; false when none is left.
  // REQUIRES: guard holds the lock; it does again on return.
  bool workOne(std::unique_lock<std::mutex>& guard);

  const unsigned helpers_;
  const size_t leastRange_;
  std::mutex lock_;
  // Helpers wait on `posted_` for a run or the release, the running thread
  // on `finished_` for the ranges the helpers took.
  std::condition_variable posted_;
  std::condition_variable finished_;
  bool released_ = false;
  bool anyRun_ = false;
  // The current run: its work, count and ranges, the next range to take and
  // how many are done. No run is on when next_ == ranges_ == done_.
  const std::function<void(size_t, size_t)>* work_ = nullptr;
  size_t count_ = 0;
  size_t length_ = 0;
  size_t ranges_ = 0;
  size_t next_ = 0;
  size_t done_ = 0;
  std::exception_ptr failure_;
};

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_INTERFACE_RANGE_CREW_H_
