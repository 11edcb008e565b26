#include "interface/parallel_search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "interface/parallel_ranges.h"
#include "interface/range_crew.h"
#include "search/bubble_search.h"
#include "search/search_graph.h"

namespace bubblefinder {
namespace {

constexpr int kSpaceBar = 32;
constexpr auto kPollInterval = std::chrono::milliseconds(1);

// What became of one run of seeds. Its bubbles are those from `begin` to
// `end` of the found list of the thread that searched it: a list a chunk
// would take up to two blocks of room for the few bubbles of its own.
struct Chunk {
  Chunk(uint32_t firstSeed, uint32_t endSeed) : first(firstSeed), end(endSeed) {}

  uint32_t first;
  uint32_t end;
  bool started = false;
  unsigned worker = 0;
  size_t begin = 0;
  size_t endBubble = 0;
  // The first seed not searched to its end, and whether a full list ended
  // the search there.
  uint32_t next = 0;
  bool full = false;
};

// Whether the space bar waits among the keys; the keys before it are dropped
// and the input after it is flushed, as the library's own check does.
bool spaceWaiting(KeyWatch& keys) {
  while (const std::optional<int> key = keys.pollKey()) {
    if (*key == kSpaceBar) {
      keys.flushInput();
      return true;
    }
  }
  return false;
}

// Lowers `value` to `candidate` if that is smaller.
void lowerTo(std::atomic<uint32_t>& value, uint32_t candidate) {
  uint32_t current = value.load();
  while (candidate < current && !value.compare_exchange_weak(current, candidate)) {
  }
}

}  // namespace

void searchInParallel(const SectorMap& map, const SearchSettings& settings,
                      const BubbleLimits& limits, Console& console, BubbleList& found,
                      unsigned threads, uint32_t seedsPerChunk, const RangeRunner& copier) {
  const std::unique_ptr<KeyWatch> keys = console.watchKeys();
  // A space already waiting stops the search before its first seed.
  if (spaceWaiting(*keys)) return;

  const uint32_t n = settings.totalSectors;
  const uint32_t chunkCount = (n + seedsPerChunk - 1) / seedsPerChunk;
  std::vector<Chunk> chunks;
  chunks.reserve(chunkCount);
  for (uint32_t c = 0; c < chunkCount; ++c) {
    const uint32_t first = 1 + c * seedsPerChunk;
    chunks.emplace_back(first, std::min(first + seedsPerChunk, n + 1));
  }
  // A thread beyond one per chunk would find no work.
  threads = std::max(1u, std::min(threads, chunkCount));
  // Each thread's bubbles, chunk after chunk. A thread whose list is full
  // has found more than maxBubbles in the chunks up to its last, and so
  // would the joined list: it stops there as a chunk's own list would.
  std::vector<BubbleList> lists;
  lists.reserve(threads);
  for (unsigned t = 0; t < threads; ++t) lists.emplace_back(settings.maxBubbles);

  // Built once by this thread, with the threads' help in its passes over
  // independent sectors; each thread's search copies only its records,
  // into memory the thread touched while the numbering ran alone. The
  // blocks and the core that the searches need, if any, are built once for
  // all of them, by the first search that wants them.
  std::optional<SearchGraph> graph;
  SharedAids aids;
  RangeCrew crew(threads, kLeastRange);

  std::atomic<uint32_t> nextChunk{0};
  std::atomic<bool> stop{false};
  // Chunks after the first one whose list was full cannot change the result.
  std::atomic<uint32_t> firstFull{UINT32_MAX};
  std::atomic<uint32_t> seedsDone{0};
  std::atomic<size_t> bubblesFound{0};
  std::mutex lock;
  std::condition_variable finished;
  unsigned running = threads;
  std::exception_ptr failure;

  auto searchChunks = [&](unsigned worker, SearchGraph copy) {
    SilentConsole silent;
    BubbleSearch search(std::move(copy), settings, limits, silent, &aids);
    BubbleList& list = lists[worker];
    for (;;) {
      const uint32_t c = nextChunk.fetch_add(1);
      if (c >= chunkCount || c > firstFull.load() || stop.load()) break;
      Chunk& chunk = chunks[c];
      chunk.started = true;
      chunk.worker = worker;
      chunk.begin = list.size();
      const BubbleSearch::SeedsSearched searched =
          search.searchSeeds(chunk.first, chunk.end, list, stop);
      chunk.endBubble = list.size();
      chunk.next = searched.next;
      chunk.full = searched.full;
      if (searched.full) lowerTo(firstFull, c);
      seedsDone.fetch_add(searched.next - chunk.first);
      bubblesFound.fetch_add(chunk.endBubble - chunk.begin);
      if (searched.full) break;
    }
  };
  // Keeps the first exception and stops every thread. REQUIRES: the lock held
  auto failed = [&] {
    if (!failure) failure = std::current_exception();
    stop.store(true);
  };
  auto work = [&](unsigned worker) {
    try {
      SearchGraph::Records records;
      crew.serve([&] { records = SearchGraph::recordsFor(n); });
      // Without a graph the search failed before it began, and says why.
      if (graph) searchChunks(worker, SearchGraph(*graph, std::move(records)));
    } catch (...) {
      const std::lock_guard<std::mutex> guard(lock);
      failed();
    }
    const std::lock_guard<std::mutex> guard(lock);
    if (--running == 0) finished.notify_all();
  };

  std::vector<std::thread> workers;
  workers.reserve(threads);
  try {
    for (unsigned t = 0; t < threads; ++t) workers.emplace_back(work, t);
  } catch (...) {
    // Threads that could not be started are not running.
    const std::lock_guard<std::mutex> guard(lock);
    running -= threads - static_cast<unsigned>(workers.size());
    failed();
  }
  try {
    if (!stop.load()) {
      graph.emplace(map, settings, crew.runner());
    }
  } catch (...) {
    const std::lock_guard<std::mutex> guard(lock);
    failed();
  }
  crew.release();
  {
    std::unique_lock<std::mutex> guard(lock);
    while (running != 0) {
      finished.wait_for(guard, kPollInterval);
      if (running == 0) break;
      guard.unlock();
      console.seedReached(std::min(seedsDone.load() + 1, n), n, bubblesFound.load());
      if (!stop.load() && spaceWaiting(*keys)) stop.store(true);
      guard.lock();
    }
  }
  for (std::thread& worker : workers) worker.join();
  if (failure) std::rethrow_exception(failure);

  // The chunks in seed order, up to the first that was not searched to its
  // end: what the library's search would have found before it stopped. The
  // console hears of the last seed that search would have reached, once the
  // bubbles are joined.
  std::vector<BubbleList::Stretch> stretches;
  stretches.reserve(chunkCount);
  size_t joined = 0;
  // The seed where a full list stopped the search, or 0.
  uint32_t fullAtSeed = 0;
  uint32_t lastSeed = n;
  for (const Chunk& chunk : chunks) {
    if (!chunk.started) {
      lastSeed = chunk.first - 1;
      break;
    }
    const size_t count = chunk.endBubble - chunk.begin;
    if (count > found.capacity() - joined) {
      // The bubble that finds the joined list full.
      const size_t next = chunk.begin + (found.capacity() - joined);
      fullAtSeed = lists[chunk.worker][next].sectors().front();
    } else if (chunk.full) {
      // Its list was full and one more bubble came: so would the joined one.
      fullAtSeed = chunk.next;
    }
    stretches.push_back({chunk.worker, chunk.begin, chunk.endBubble});
    joined += count;
    if (fullAtSeed != 0) break;
    // Stopped by the space bar before its end.
    if (chunk.next < chunk.end) {
      lastSeed = chunk.next - 1;
      break;
    }
  }
  found.join(lists, stretches, copier ? copier : rangesInParallel(threads));
  if (fullAtSeed != 0) lastSeed = fullAtSeed;
  if (lastSeed != 0) console.seedReached(lastSeed, n, found.size());
  if (fullAtSeed != 0) console.write(fullListMessage(settings.maxBubbles));
}

}  // namespace bubblefinder
