/*
 * Cuts a span of indices into ranges that the calling thread and kept helper threads claim from a
 * shared counter. run() sets up the work under lock_, raises generation_, wakes the helpers and
 * claims ranges itself. A helper joins only while open_ is set, and run() closes the work and
 * waits for joined_ to reach zero, so the caller's function is not used after run() returns. An
 * exception from a range is kept in failure_ and thrown again by run().
 */
#include "interface/parallel_ranges.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace bubblefinder {
namespace {

constexpr size_t kRangesPerThread = 4;
// How long a helper that has finished its ranges waits awake for the next
// work: longer than the short serial steps between the filter's.
constexpr auto kAwakeFor = std::chrono::milliseconds(2);

// How many ranges `count` indices are cut into on `threads` threads.
size_t rangesFor(size_t threads, size_t count, size_t leastRange) {
  // Rounded up. For example, 100000 indices with a least range of 2048 allow 49 ranges; two
  // threads want 8, so 8 are cut. A count of 0 gives 0 ranges, and work is never called.
  const size_t most = (count + leastRange - 1) / leastRange;
  return std::min(most, std::max<size_t>(threads, 1) * kRangesPerThread);
}

}  // namespace

RangeThreads::RangeThreads(unsigned threads) : threads_(std::max(threads, 1u)) {
  try {
    helpers_.reserve(threads_ - 1);
    while (helpers_.size() < threads_ - 1) helpers_.emplace_back([this] { help(); });
  } catch (...) {
    // Fewer threads than asked for: those running share the ranges.
  }
}

RangeThreads::~RangeThreads() {
  {
    const std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
    // Helpers wait for generation_ to change, not for stopping_, so without this step they would
    // sleep on and join() would not return.
    generation_.fetch_add(1);
  }
  wake_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void RangeThreads::run(size_t count, const std::function<void(size_t begin, size_t end)>& work,
                       size_t leastRange) {
  const size_t ranges = rangesFor(threads_, count, leastRange);
  if (ranges <= 1 || helpers_.empty()) {
    for (size_t begin = 0; begin < count;) {
      const size_t end =
          ranges <= 1 ? count : std::min(count, begin + (count + ranges - 1) / ranges);
      work(begin, end);
      begin = end;
    }
    return;
  }
  {
    const std::lock_guard<std::mutex> guard(lock_);
    work_ = &work;
    count_ = count;
    ranges_ = ranges;
    length_ = (count + ranges - 1) / ranges;
    next_.store(0);
    failure_ = nullptr;
    open_ = true;
    generation_.fetch_add(1);
  }
  wake_.notify_all();
  takeRanges();
  std::unique_lock<std::mutex> guard(lock_);
  // Helpers that have not joined yet find the work closed.
  open_ = false;
  done_.wait(guard, [this] { return joined_ == 0; });
  work_ = nullptr;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void RangeThreads::takeRanges() {
  try {
    for (size_t r = next_.fetch_add(1); r < ranges_; r = next_.fetch_add(1)) {
      const size_t begin = r * length_;
      // Rounding the length up can leave ranges past the end: 9 indices in 8 ranges have length 2,
      // and range 5 would begin at 10.
      if (begin >= count_) break;
      (*work_)(begin, std::min(count_, begin + length_));
    }
  } catch (...) {
    const std::lock_guard<std::mutex> guard(lock_);
    if (!failure_) failure_ = std::current_exception();
    // Moves the counter to its end, so that every later claim finds no range.
    next_.store(ranges_);
  }
}

void RangeThreads::help() {
  uint64_t seen = 0;
  for (;;) {
    const auto sleepAt = std::chrono::steady_clock::now() + kAwakeFor;
    while (generation_.load() == seen && std::chrono::steady_clock::now() < sleepAt) {
      std::this_thread::yield();
    }
    std::unique_lock<std::mutex> guard(lock_);
    wake_.wait(guard, [&] { return generation_.load() != seen; });
    seen = generation_.load();
    if (stopping_) return;
    if (!open_) continue;
    // Counted under the lock while the work is open, so run() cannot return while this helper
    // still uses it.
    ++joined_;
    guard.unlock();
    takeRanges();
    guard.lock();
    if (--joined_ == 0) done_.notify_one();
  }
}

void runRangesInParallel(unsigned threads, size_t count,
                         const std::function<void(size_t begin, size_t end)>& work,
                         size_t leastRange) {
  const size_t ranges = rangesFor(threads, count, leastRange);
  // No more threads than ranges, and at least one for an empty count.
  RangeThreads helpers(
      static_cast<unsigned>(std::min<size_t>(threads, std::max<size_t>(ranges, 1))));
  helpers.run(count, work, leastRange);
}

}  // namespace bubblefinder
