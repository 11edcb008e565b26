#include "formats/ordered_text.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace bubblefinder::tools {

bool writeItemsInOrder(size_t count, unsigned threads, const ItemWriter& writeItem,
                       const TextSink& sink) {
  const size_t runs = (count + kItemsPerRun - 1) / kItemsPerRun;
  std::atomic<size_t> nextRun{0};
  std::mutex lock;
  std::condition_variable turnChanged;
  size_t turn = 0;  // the run whose text goes to the sink next
  bool ended = false;
  bool sinkFailed = false;
  std::exception_ptr failure;

  // Each thread makes a run into its own buffer, then waits until the runs
  // before it have gone to the sink. A run is taken only after every run
  // before it was taken, so the thread whose turn it is never waits.
  auto makeRuns = [&] {
    std::string buffer;
    try {
      for (size_t run = nextRun.fetch_add(1); run < runs; run = nextRun.fetch_add(1)) {
        buffer.clear();
        const size_t end = std::min(count, (run + 1) * kItemsPerRun);
        for (size_t item = run * kItemsPerRun; item < end; ++item) writeItem(item, buffer);
        std::unique_lock<std::mutex> guard(lock);
        turnChanged.wait(guard, [&] { return turn == run || ended; });
        if (ended) return;
        if (!sink(buffer)) {
          sinkFailed = true;
          ended = true;
        }
        ++turn;
        turnChanged.notify_all();
      }
    } catch (...) {
      const std::lock_guard<std::mutex> guard(lock);
      if (!failure) failure = std::current_exception();
      ended = true;
      turnChanged.notify_all();
    }
  };

  std::vector<std::thread> helpers;
  const size_t wanted = std::min<size_t>(threads, std::max<size_t>(runs, 1)) - 1;
  try {
    helpers.reserve(wanted);
    while (helpers.size() < wanted) helpers.emplace_back(makeRuns);
  } catch (...) {
    // Fewer threads than asked for: those running share the runs.
  }
  makeRuns();
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
  return !sinkFailed;
}

TextSink appendingTo(std::string& text) {
  return [&text](std::string_view piece) {
    text += piece;
    return true;
  };
}

}  // namespace bubblefinder::tools
