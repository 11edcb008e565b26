/*
 * Splits a count of indices into ranges that the calling thread and the serving threads take from
 * one shared counter. run() posts the run under the lock, works ranges itself, then waits until
 * done_ reaches ranges_; serve() takes ranges through the same workOne(). The lock guards the
 * run's state but is dropped while work or prepare() executes.
 */
#include "interface/range_crew.h"

#include <algorithm>
#include <utility>

namespace bubblefinder {
namespace {

constexpr size_t kRangesPerThread = 4;

}  // namespace

RangeCrew::RangeCrew(unsigned helpers, size_t leastRange)
    : helpers_(helpers), leastRange_(leastRange) {}

void RangeCrew::run(size_t count, const std::function<void(size_t begin, size_t end)>& work) {
  const size_t most = (count + leastRange_ - 1) / leastRange_;
  const size_t ranges = std::min(most, (size_t{helpers_} + 1) * kRangesPerThread);
  if (ranges <= 1) {
    if (count != 0) work(0, count);
    return;
  }
  std::unique_lock<std::mutex> guard(lock_);
  anyRun_ = true;
  work_ = &work;
  count_ = count;
  // With 3 helpers, a least range of 1 and a count of 17, 16 ranges are wanted, the length is 2
  // and 9 ranges remain.
  length_ = (count + ranges - 1) / ranges;
  // The last ranges may be empty when the length rounds up: they are not
  // handed out.
  ranges_ = (count + length_ - 1) / length_;
  next_ = 0;
  done_ = 0;
  failure_ = nullptr;
  posted_.notify_all();
  while (workOne(guard)) {
  }
  finished_.wait(guard, [this] { return done_ == ranges_; });
  work_ = nullptr;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

bool RangeCrew::workOne(std::unique_lock<std::mutex>& guard) {
  if (next_ == ranges_) return false;
  const size_t begin = next_++ * length_;
  const size_t end = std::min(count_, begin + length_);
  // The reference stays valid after the unlock: run() cannot return before this range is counted
  // in done_.
  const std::function<void(size_t, size_t)>& work = *work_;
  guard.unlock();
  std::exception_ptr failure;
  try {
    work(begin, end);
  } catch (...) {
    failure = std::current_exception();
  }
  guard.lock();
  ++done_;
  // With 5 of 16 ranges taken, done_ gains 11 here, so the wait in run() still ends.
  if (failure) {
    if (!failure_) failure_ = failure;
    // The ranges not started count as done.
    done_ += ranges_ - next_;
    next_ = ranges_;
  }
  if (done_ == ranges_) finished_.notify_all();
  return true;
}

void RangeCrew::serve(const std::function<void()>& prepare) {
  bool prepared = false;
  {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
      if (workOne(guard)) continue;
      if (released_) break;
      if (!prepared && anyRun_) {
        guard.unlock();
        prepared = true;
        prepare();
        guard.lock();
        // A run may have been posted while unlocked, so look again before waiting.
        continue;
      }
      posted_.wait(guard);
    }
  }
  if (!prepared) prepare();
}

void RangeCrew::release() {
  const std::lock_guard<std::mutex> guard(lock_);
  released_ = true;
  posted_.notify_all();
}

}  // namespace bubblefinder
