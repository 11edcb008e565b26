/*
 * Checks TwoWayBlocks in two ways: on small maps whose blocks are worked out by hand, and on
 * random maps against a plain walk that leaves one sector out. In both, a HostMap is loaded into a
 * SectorMap, a SearchGraph is made from that, and the blocks are built from the graph. Block
 * numbers follow from the order of the constructor's walk, so the tests compare them only with
 * each other. The hand-made cases turn them into text with blocksAround(), while the random ones
 * take joinedWithout() as the reference for blocks, side sizes and mixed counts alike.
 */
#include "search/two_way_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/settings.h"
#include "testing/host_map.h"
#include "testing/search_fixtures.h"

namespace bubblefinder {
namespace {

using testing::HostMap;
using testing::loadedMap;
using testing::settingsFor;

// The two-way neighbours of a sector grouped by block, each group in
// ascending order, groups by their first sector: "2 4 | 5".
std::string blocksAround(const SearchGraph& graph, const TwoWayBlocks& blocks, uint16_t sector) {
  const Place place = graph.placeOf(sector);
  const SearchGraph::Record& record = graph.record(place);
  std::map<uint32_t, std::vector<uint16_t>> groups;
  for (size_t k = 0; k < record.twoWayOutCount(); ++k) {
    const uint32_t block = blocks.blockOf(place, k);
    // A warp of the sector to itself has no block; without this check it would show up as a group
    // of its own.
    if (block != TwoWayBlocks::kNoBlock) groups[block].push_back(graph.sectorAt(record.takenIn[k]));
  }
  std::vector<std::vector<uint16_t>> sorted;
  for (auto& [block, group] : groups) {
    std::sort(group.begin(), group.end());
    sorted.push_back(group);
  }
  // The map gave the groups by block number; comparing their sorted contents instead makes the
  // text independent of the walk.
  std::sort(sorted.begin(), sorted.end());
  std::string text;
  for (const auto& group : sorted) {
    if (!text.empty()) text += " | ";
    for (size_t i = 0; i < group.size(); ++i)
      text += (i == 0 ? "" : " ") + std::to_string(group[i]);
  }
  return text;
}

// In the chord case, 1, 2 and 3 stay joined through 2 when sector 4 is left out, while 5 has no
// other warp, hence "1 2 3 | 5".
TEST(TwoWayBlocksTest, GroupsTheTwoWayNeighboursOfASectorByBlock) {
  struct Case {
    const char* what;
    HostMap host;
    uint16_t sector;
    const char* groups;
  } cases[] = {
      {"a ring is one block", std::move(HostMap(4).path({1, 2, 3, 4, 1})), 1, "2 4"},
      {"two rings through one sector", std::move(HostMap(5).path({1, 2, 3, 1}).path({1, 4, 5, 1})),
       1, "2 3 | 4 5"},
      {"every warp of a chain is a block", std::move(HostMap(3).path({1, 2, 3})), 2, "1 | 3"},
      {"a warp to itself joins nothing", std::move(HostMap(3).warp(1, 1).path({1, 2, 3, 1})), 1,
       "2 3"},
      {"a one-way warp is no part of a block", std::move(HostMap(4).warp(1, 2).path({1, 3, 4, 1})),
       1, "3 4"},
      {"a chord joins a ring, a tail hangs off it",
       std::move(HostMap(5).path({1, 2, 3, 4, 1}).link(2, 4).link(4, 5)), 4, "1 2 3 | 5"},
      {"a ring reached through a bridge", std::move(HostMap(5).link(1, 2).path({2, 3, 4, 5, 2})), 2,
       "1 | 3 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SectorMap map = loadedMap(c.host);
    const SearchGraph graph(map, settingsFor(c.host));
    const TwoWayBlocks blocks(graph);
    EXPECT_EQ(blocksAround(graph, blocks, c.sector), c.groups);
  }
}

// The sectors that two-way warps join to `a` without passing `without`.
std::vector<bool> joinedWithout(const SearchGraph& graph, Place a, Place without) {
  std::vector<bool> seen(graph.sectorCount() + 1, false);
  std::vector<Place> queue{a};
  seen[a.index] = true;
  // Marked as seen from the start, so that the walk never enters it; the mark is taken back at the
  // end, or it would count as part of the side. This needs a and without to differ.
  seen[without.index] = true;
  while (!queue.empty()) {
    const Place p = queue.back();
    queue.pop_back();
    const SearchGraph::Record& record = graph.record(p);
    for (size_t k = 0; k < record.twoWayOutCount(); ++k) {
      const Place next = record.takenIn[k];
      if (!seen[next.index]) {
        seen[next.index] = true;
        queue.push_back(next);
      }
    }
  }
  seen[without.index] = false;
  return seen;
}

// The defining properties, on random maps of rings, chains and one-way
// warps: two two-way warps of a sector share a block exactly when their
// other ends are joined by two-way warps without the sector, and the side of
// a warp is the number of sectors so joined to its other end, of which
// mixedOnSide() counts those with a warp that is not two-way.
TEST(TwoWayBlocksTest, OneBlockExactlyWhenJoinedWithoutTheSector) {
  // The seed is constant and the draws use the generator directly, so each run tests the same
  // maps.
  std::mt19937 rng(1612);
  size_t mixedSides = 0;
  size_t pureSides = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const uint32_t n = 60 + static_cast<uint32_t>(rng() % 60);
    HostMap host(n);
    std::vector<int> warps(n + 1, 0);
    for (uint32_t k = 0; k < 2 * n; ++k) {
      const auto a = static_cast<uint32_t>(1 + rng() % n);
      // One draw in five may reach any sector, the others at most three further on, going round
      // after n: with n = 60, a = 60 and an offset of 2, b is 1 + 61 % 60 = 2.
      const uint32_t reach = rng() % 5 == 0 ? n : 4;
      const auto b = static_cast<uint32_t>(1 + (a - 1 + rng() % reach) % n);
      if (a == b || warps[a] >= 5 || warps[b] >= 5) continue;
      ++warps[a];
      ++warps[b];
      if (rng() % 6 == 0) {
        host.warp(a, static_cast<int32_t>(b));
      } else {
        host.link(a, b);
      }
    }
    const SectorMap map = loadedMap(host);
    const SearchGraph graph(map, settingsFor(host));
    const TwoWayBlocks blocks(graph);
    size_t joined = 0;
    size_t apart = 0;
    for (uint32_t p = 1; p <= n; ++p) {
      const Place v{static_cast<uint16_t>(p)};
      const SearchGraph::Record& record = graph.record(v);
      for (size_t i = 0; i < record.twoWayOutCount(); ++i) {
        const Place a = record.takenIn[i];
        // sideSize() and mixedOnSide() require a warp that has a block.
        if (a == v) continue;
        const std::vector<bool> side = joinedWithout(graph, a, v);
        EXPECT_EQ(blocks.sideSize(v, i),
                  static_cast<uint32_t>(std::count(side.begin(), side.end(), true)))
            << "sector " << graph.sectorAt(v);
        uint32_t mixed = 0;
        for (uint32_t q = 1; q <= n; ++q) {
          const bool onlyTwoWay =
              TwoWayBlocks::hasOnlyTwoWayWarps(graph.record(Place{static_cast<uint16_t>(q)}));
          if (side[q] && !onlyTwoWay) ++mixed;
        }
        EXPECT_EQ(blocks.mixedOnSide(v, i), mixed) << "sector " << graph.sectorAt(v);
        mixedSides += mixed != 0 ? 1 : 0;
        pureSides += mixed == 0 ? 1 : 0;
        for (size_t j = i + 1; j < record.twoWayOutCount(); ++j) {
          const Place b = record.takenIn[j];
          if (b == v) continue;
          // Being joined without v works both ways, so the side of a answers for each later b.
          const bool together = side[b.index];
          EXPECT_EQ(blocks.blockOf(v, i) == blocks.blockOf(v, j), together)
              << "sector " << graph.sectorAt(v);
          ++(together ? joined : apart);
        }
      }
    }
    // The maps must have sectors of both kinds.
    EXPECT_GT(joined, 10u);
    EXPECT_GT(apart, 10u);
  }
  // And sides of both kinds.
  EXPECT_GT(mixedSides, 100u);
  // These totals run over all rounds, whereas joined and apart start again with each map.
  EXPECT_GT(pureSides, 100u);
}

}  // namespace
}  // namespace bubblefinder
