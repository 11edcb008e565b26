#include "sectors/sector_map.h"

#include <array>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "testing/random_ranges.h"

namespace bubblefinder {
namespace {

std::vector<uint16_t> sectorsOf(std::span<const WarpEntry> list) {
  std::vector<uint16_t> sectors;
  for (const WarpEntry& e : list) sectors.push_back(e.sector);
  return sectors;
}

std::vector<uint16_t> outOf(const SectorMap& map, uint16_t s) {
  return sectorsOf(map.sector(s).outWarps());
}
std::vector<uint16_t> inOf(const SectorMap& map, uint16_t s) { return sectorsOf(map.inWarps(s)); }

using Sectors = std::vector<uint16_t>;

TEST(SectorMapTest, StartsWithOneEmptySector) {
  const SectorMap map;
  ASSERT_EQ(map.count(), 1);
  const SectorRecord& only = map.sector(1);
  EXPECT_EQ(only.outCount(), 0);
  EXPECT_EQ(only.inCount(), 0u);
  EXPECT_EQ(only.explored, 0);
  EXPECT_FALSE(only.hasOutWarp(1));
  EXPECT_FALSE(map.hasInWarp(1, 1));
}

// Also when a map that needs new memory writes its sectors by ranges (and
// one that reuses its memory does so on the caller's thread).
TEST(SectorMapTest, ResizeEmptiesEverySectorAlsoToTheSameCount) {
  struct Case {
    uint16_t n;
    int cuts;  // of the runner's ranges; none: no runner
  } cases[] = {{10, 0}, {10, 0}, {3, 0}, {400, 5}, {400, 5}, {57, 3}, {1000, 4}};
  std::mt19937 random(3);
  SectorMap map;
  for (const auto [n, cuts] : cases) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(
        map.resize(n, cuts == 0 ? RangeRunner{} : testing::backwardsInRandomRanges(random, cuts)));
    ASSERT_EQ(map.count(), n);
    for (uint16_t s = 1; s <= n; ++s) {
      EXPECT_EQ(map.sector(s).outCount(), 0);
      EXPECT_EQ(map.sector(s).inCount(), 0u);
      EXPECT_EQ(map.sector(s).explored, 0);
    }
    for (uint16_t s = 1; s <= n; ++s) {
      ASSERT_TRUE(map.addWarp(s, static_cast<uint16_t>(s % n + 1)));
      map.sector(s).explored = 1;
    }
    for (uint16_t s = 1; s <= n; ++s) EXPECT_EQ(inOf(map, s % n + 1), Sectors{s});
  }
}

TEST(SectorMapTest, WarpsKeepTheirOrderAndAreStoredAtBothEnds) {
  SectorMap map;
  ASSERT_TRUE(map.resize(10));
  for (uint16_t to : std::array<uint16_t, 3>{7, 3, 9}) ASSERT_TRUE(map.addWarp(1, to));
  for (uint16_t from : std::array<uint16_t, 3>{8, 2, 5}) ASSERT_TRUE(map.addWarp(from, 4));
  EXPECT_EQ(outOf(map, 1), (Sectors{7, 3, 9}));
  EXPECT_EQ(inOf(map, 4), (Sectors{8, 2, 5}));
  EXPECT_EQ(inOf(map, 7), Sectors{1});
  EXPECT_EQ(outOf(map, 8), Sectors{4});
  EXPECT_TRUE(map.sector(1).hasOutWarp(3));
  EXPECT_FALSE(map.sector(1).hasOutWarp(4));
  EXPECT_TRUE(map.hasInWarp(4, 2));
  EXPECT_FALSE(map.hasInWarp(4, 1));
}

TEST(SectorMapTest, AWarpToItselfIsListedBothWays) {
  SectorMap map;
  ASSERT_TRUE(map.resize(3));
  ASSERT_TRUE(map.addWarp(3, 3));
  EXPECT_EQ(outOf(map, 3), Sectors{3});
  EXPECT_EQ(inOf(map, 3), Sectors{3});
}

// The duplicate test comes before the test for a full list.
TEST(SectorMapTest, SixOutgoingWarpsAtMost) {
  SectorMap map;
  ASSERT_TRUE(map.resize(10));
  for (uint16_t to = 2; to <= 7; ++to) ASSERT_TRUE(map.addWarp(1, to));
  EXPECT_TRUE(map.addWarp(1, 4));
  EXPECT_FALSE(map.addWarp(1, 8));
  EXPECT_EQ(outOf(map, 1), (Sectors{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(inOf(map, 4), Sectors{1});
  EXPECT_EQ(map.sector(8).inCount(), 0u);
}

// A duplicate changes nothing, not even the marks of the search.
TEST(SectorMapTest, ADuplicateKeepsTheEntriesAsTheyWere) {
  SectorMap map;
  ASSERT_TRUE(map.resize(2));
  ASSERT_TRUE(map.addWarp(1, 2));
  map.sector(1).outWarps()[0].oneWay = 1;
  map.inWarps(2)[0].oneWay = 1;
  ASSERT_TRUE(map.addWarp(1, 2));
  ASSERT_EQ(map.sector(1).outCount(), 1);
  ASSERT_EQ(map.sector(2).inCount(), 1u);
  EXPECT_EQ(map.sector(1).outWarps()[0].oneWay, 1);
  EXPECT_EQ(map.inWarps(2)[0].oneWay, 1);
}

// Incoming warps have no limit of six, nor of 255: the count covers them all.
TEST(SectorMapTest, IncomingWarpsHaveNoLimit) {
  SectorMap map;
  ASSERT_TRUE(map.resize(301));
  Sectors sources;
  for (uint16_t from = 2; from <= 301; ++from) {
    ASSERT_TRUE(map.addWarp(from, 1));
    sources.push_back(from);
  }
  EXPECT_EQ(map.sector(1).inCount(), 300u);
  EXPECT_EQ(inOf(map, 1), sources);
  EXPECT_TRUE(map.hasInWarp(1, 301));
}

// Sectors whose incoming warps outgrow their room move them while others
// keep theirs; a run after a larger one reuses its memory. Seeded, so every
// run of the test adds the same warps.
TEST(SectorMapTest, EveryListKeepsItsEntriesWhileOthersGrow) {
  std::mt19937 random(7);
  SectorMap map;
  for (uint16_t n : std::array<uint16_t, 3>{400, 50, 400}) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(map.resize(n));
    std::vector<Sectors> outs(n + 1u), ins(n + 1u);
    // A few busy targets get most of the warps.
    std::uniform_int_distribution<int> any(1, n), busy(1, 5), pick(0, 2);
    for (int k = 0; k < 6 * n; ++k) {
      const auto from = static_cast<uint16_t>(any(random));
      const auto to = static_cast<uint16_t>(pick(random) == 0 ? any(random) : busy(random));
      const bool held = map.sector(from).hasOutWarp(to);
      const bool room = outs[from].size() < kMaxOutWarps;
      ASSERT_EQ(map.addWarp(from, to), held || room);
      if (held || !room) continue;
      outs[from].push_back(to);
      ins[to].push_back(from);
    }
    for (uint16_t s = 1; s <= n; ++s) {
      ASSERT_EQ(outOf(map, s), outs[s]) << s;
      ASSERT_EQ(inOf(map, s), ins[s]) << s;
      ASSERT_EQ(map.sector(s).inCount(), ins[s].size()) << s;
    }
  }
}

}  // namespace
}  // namespace bubblefinder
