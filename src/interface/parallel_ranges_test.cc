/*
 * Checks that work cut into index ranges comes out the same on several threads as on one. The
 * first tests drive the range runners directly, with one counter per index that must end at 1 and
 * with work that throws. The later ones hand a runner to code that accepts one, the bubble filter
 * and the building of the search graph, and compare the outcome with a reference made once per
 * generated map without a runner.
 */
#include "interface/parallel_ranges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "generated_map_fixture.h"
#include "map_generator.h"
#include "search/search_graph.h"
#include "testing/random_ranges.h"

namespace bubblefinder {
namespace {

using namespace tools;

// Every index is worked on exactly once, however the count and the number
// of threads fall against the least range.
TEST(ParallelRangesTest, CoversEveryIndexOnce) {
  // With a least range of 10, the counts 9, 10 and 11 fall just below, on and just above it; 0
  // gives no work at all, and 997 does not divide evenly into tens.
  for (const size_t count :
       {size_t{0}, size_t{1}, size_t{9}, size_t{10}, size_t{11}, size_t{997}}) {
    for (const unsigned threads : {1u, 2u, 3u, 8u}) {
      SCOPED_TRACE(std::to_string(count) + " indices, " + std::to_string(threads) + " threads");
      // make_unique value-initializes the array, so every counter starts at 0.
      const auto times = std::make_unique<std::atomic<int>[]>(count);
      runRangesInParallel(
          threads, count,
          [&](size_t begin, size_t end) {
            // An empty range counts as a failure, so a count of 0 must not lead to a call with
            // begin equal to end. The assertion leaves only this call of the work, not the test.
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
                     // Just one range begins at index 0, so there is a single exception to come
                     // out.
                     if (begin == 0) throw std::runtime_error("range 0");
                   },
                   10),
               std::runtime_error);
  // An upper bound rather than an exact count, since other threads may have started ranges before
  // range 0 threw.
  EXPECT_LE(started.load(), 16);
}

// Threads kept from work to work cover every index of each once, run after
// run, also after a run that threw and after helpers fell asleep.
TEST(ParallelRangesTest, KeptThreadsDoEachWorkWholeAndAlone) {
  for (const unsigned threads : {1u, 2u, 5u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    // Made outside the loop, so that all 40 rounds go to the same threads.
    RangeThreads kept(threads);
    for (int round = 0; round < 40; ++round) {
      // The counts rise and fall between rounds: round 0 gives 0, round 1 gives 37, round 13 gives
      // 481 and round 14 gives 518 % 500 = 18.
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
      // Rounds 3, 13, 23 and 33 throw from every range; the round after each then shows that the
      // threads still do whole work.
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
    // A failure recorded while the map was made ends the test before the map is searched.
    ASSERT_FALSE(::testing::Test::HasFailure());
    SearchSettings settings;
    settings.totalSectors = kSectors;
    settings.maxEntrances = c.maxEntrances;
    settings.maxSectors = c.maxSectors;
    settings.maxBubbles = 1000000;
    const BubbleList found = foundBy(map, settings);
    BubbleList alone(settings.maxBubbles);
    found.filterInto(alone);
    // The filter must drop more than half of what was found, or equal results would say little
    // about it: of 100 bubbles at most 49 may stay.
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

// Every part of the two graphs, place by place and sector by sector.
void expectSameGraph(const SearchGraph& a, const SearchGraph& b) {
  // Checked first because the loops below use a's count to index both graphs.
  ASSERT_EQ(a.sectorCount(), b.sectorCount());
  // The counter is wider than a sector number: a 16-bit one would wrap to 0 after 65535 and never
  // pass a count that large.
  for (uint32_t s = 1; s <= a.sectorCount(); ++s) {
    const auto sector = static_cast<uint16_t>(s);
    ASSERT_EQ(a.placeOf(sector), b.placeOf(sector)) << "sector " << s;
    ASSERT_EQ(a.outTargets(sector), b.outTargets(sector)) << "sector " << s;
  }
  auto same = [](const auto& x, const auto& y) {
    // Given both ends, std::equal also tells sequences of different length apart.
    return std::equal(x.begin(), x.end(), y.begin(), y.end());
  };
  for (uint32_t p = 0; p <= a.sectorCount(); ++p) {
    const Place place{static_cast<uint16_t>(p)};
    const SearchGraph::Record& x = a.record(place);
    const SearchGraph::Record& y = b.record(place);
    ASSERT_EQ(x.takenIn, y.takenIn) << "place " << p;
    ASSERT_EQ(x.info, y.info) << "place " << p;
    ASSERT_EQ(x.stamp, y.stamp) << "place " << p;
    // Place 0 has its record compared, but no sector or entry lists.
    if (p == 0) continue;
    ASSERT_EQ(a.sectorAt(place), b.sectorAt(place)) << "place " << p;
    ASSERT_TRUE(same(a.inSources(place), b.inSources(place))) << "place " << p;
    ASSERT_EQ(a.otherInSources(place).size(), b.otherInSources(place).size()) << "place " << p;
    ASSERT_TRUE(same(a.inOneWay(place), b.inOneWay(place))) << "place " << p;
  }
}

// Built through the ranges, on several threads, the search graph is the
// one built on one thread.
TEST(ParallelRangesTest, TheSearchGraphIsTheOneBuiltOnOneThread) {
  struct Case {
    const char* name;
    MapKind kind;
    uint16_t sectors;
    uint64_t seed;
    bool exploredOnly;
  };
  std::mt19937 rng(27);
  for (const Case& c : {Case{"universe", MapKind::universe, 5000, 3, false},
                        Case{"universe -g", MapKind::universe, 3000, 4, true},
                        Case{"roads", MapKind::roads, 4100, 5, false},
                        Case{"town", MapKind::town, 2500, 6, false}}) {
    SCOPED_TRACE(c.name);
    const SectorMap map = generatedMap(c.sectors, c.seed, c.kind);
    ASSERT_FALSE(::testing::Test::HasFailure());
    SearchSettings settings;
    settings.totalSectors = c.sectors;
    settings.exploredOnly = c.exploredOnly ? 1 : 0;
    const SearchGraph alone(map, settings);
    for (const unsigned threads : {2u, 3u, 7u}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      expectSameGraph(SearchGraph(map, settings,
                                  [threads](size_t count, const auto& work) {
                                    runRangesInParallel(threads, count, work, 64);
                                  }),
                      alone);
    }
    SCOPED_TRACE("backwards");
    // Taking the ranges last first shows a pass that leans on the results of earlier indices,
    // without waiting for threads to interleave unluckily.
    expectSameGraph(SearchGraph(map, settings, testing::backwardsInRandomRanges(rng, 9)), alone);
  }
}

}  // namespace
}  // namespace bubblefinder
