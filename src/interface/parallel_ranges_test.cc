#include "interface/parallel_ranges.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "generated_map_fixture.h"
#include "map_generator.h"

namespace bubblefinder {
namespace {

using namespace tools;

// Every index is worked on exactly once, however the count and the number
// of threads fall against the least range.
TEST(ParallelRangesTest, CoversEveryIndexOnce) {
  for (const size_t count :
       {size_t{0}, size_t{1}, size_t{9}, size_t{10}, size_t{11}, size_t{997}}) {
    for (const unsigned threads : {1u, 2u, 3u, 8u}) {
      SCOPED_TRACE(std::to_string(count) + " indices, " + std::to_string(threads) + " threads");
      const auto times = std::make_unique<std::atomic<int>[]>(count);
      runRangesInParallel(
          threads, count,
          [&](size_t begin, size_t end) {
            ASSERT_LT(begin, end);
            for (size_t i = begin; i < end; ++i) ++times[i];
          },
          10);
      for (size_t i = 0; i < count; ++i) ASSERT_EQ(times[i].load(), 1) << i;
    }
  }
}

// The first exception comes out once every thread has ended, and no range
// is started after it.
TEST(ParallelRangesTest, AnExceptionEndsTheWork) {
  std::atomic<int> started{0};
  EXPECT_THROW(runRangesInParallel(
                   4, 1000,
                   [&](size_t begin, size_t) {
                     ++started;
                     if (begin == 0) throw std::runtime_error("range 0");
                   },
                   10),
               std::runtime_error);
  EXPECT_LE(started.load(), 16);
}

// Threads kept from work to work cover every index of each once, run after
// run, also after a run that threw and after helpers fell asleep.
TEST(ParallelRangesTest, KeptThreadsDoEachWorkWholeAndAlone) {
  for (const unsigned threads : {1u, 2u, 5u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    RangeThreads kept(threads);
    for (int round = 0; round < 40; ++round) {
      const size_t count = static_cast<size_t>(round * 37 % 500);
      const auto times = std::make_unique<std::atomic<int>[]>(count);
      kept.run(
          count,
          [&](size_t begin, size_t end) {
            ASSERT_LT(begin, end);
            for (size_t i = begin; i < end; ++i) ++times[i];
          },
          7);
      for (size_t i = 0; i < count; ++i) ASSERT_EQ(times[i].load(), 1) << i;
      if (round % 10 == 3) {
        EXPECT_THROW(kept.run(
                         100, [](size_t, size_t) { throw std::runtime_error("a range"); }, 7),
                     std::runtime_error);
      }
      if (round == 20) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

// Through the ranges, on several threads, the filter keeps exactly what it
// keeps on one.
TEST(ParallelRangesTest, TheFilterKeepsWhatItKeepsOnOneThread) {
  constexpr uint16_t kSectors = 4000;
  struct Case {
    const char* name;
    MapKind kind;
    uint8_t maxEntrances;
    uint16_t maxSectors;
  };
  for (const Case& c :
       {Case{"-e3", MapKind::universe, 3, 50}, Case{"-x200 -e5", MapKind::universe, 5, 200},
        Case{"roads -e6 -x300", MapKind::roads, 6, 300}}) {
    const SectorMap map = generatedMap(kSectors, 9, c.kind);
    ASSERT_FALSE(::testing::Test::HasFailure());
    SearchSettings settings;
    settings.totalSectors = kSectors;
    settings.maxEntrances = c.maxEntrances;
    settings.maxSectors = c.maxSectors;
    settings.maxBubbles = 1000000;
    const BubbleList found = foundBy(map, settings);
    BubbleList alone(settings.maxBubbles);
    found.filterInto(alone);
    ASSERT_GT(found.size(), 2 * alone.size()) << c.name;
    for (const unsigned threads : {2u, 3u, 7u}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads");
      BubbleList shared(settings.maxBubbles);
      found.filterInto(shared, [threads](size_t count, const auto& work) {
        runRangesInParallel(threads, count, work, 64);
      });
      EXPECT_EQ(shared.resultText(), alone.resultText());
    }
  }
}

}  // namespace
}  // namespace bubblefinder
