#include "search/two_way_core.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/settings.h"
#include "search/one_way_marks.h"
#include "search/search_graph.h"
#include "sectors/sector_map.h"
#include "testing/core_maps.h"

namespace bubblefinder {
namespace {

// The places that two-way warps join to `from` in the graph without passing
// the places marked in `avoided`, by plain search.
std::vector<uint8_t> reached(const SearchGraph& graph, uint32_t from,
                             const std::vector<uint8_t>& avoided) {
  std::vector<uint8_t> seen(size_t{graph.sectorCount()} + 1, 0);
  std::vector<uint32_t> queue = {from};
  seen[from] = 1;
  for (size_t at = 0; at < queue.size(); ++at) {
    const SearchGraph::Record& record = graph.record(Place{static_cast<uint16_t>(queue[at])});
    for (size_t k = 0; k < record.twoWayOutCount(); ++k) {
      const uint16_t w = record.takenIn[k].index;
      if (seen[w] != 0 || avoided[w] != 0) continue;
      seen[w] = 1;
      queue.push_back(w);
    }
  }
  return seen;
}

struct Built {
  SectorMap map;
  SearchSettings settings;
};

void build(Built& b, const testing::CoreMapShape& shape, std::mt19937& rng) {
  testing::gridWithPockets(b.map, shape, rng);
  b.settings.totalSectors = shape.sectors;
  markOneWayWarps(b.map, shape.sectors);
}

const testing::CoreMapShape kShapes[] = {
    {40, 4, 1, 1},
    {60, 6, 2, 1},
    {70, 12, 3, 2},
    {50, 3, 0, 0},
};

// Every F of at most two sectors leaves the core's sectors outside F joined
// by two-way paths that avoid F, and cuts off no more of the core's
// component than the bound.
TEST(TwoWayCoreTest, NoTwoSectorsPartTheCoreOrCutOffMoreThanTheBound) {
  std::mt19937 rng(271828);
  size_t coreSectors = 0;
  size_t bounds = 0;
  for (int round = 0; round < 32; ++round) {
    const testing::CoreMapShape& shape = kShapes[round % 4];
    SCOPED_TRACE("round " + std::to_string(round));
    Built b;
    build(b, shape, rng);
    const SearchGraph graph(b.map, b.settings);
    const TwoWayCore core(graph, 10);
    coreSectors += core.size();
    bounds += core.bound();
    const uint32_t n = graph.sectorCount();
    std::vector<uint32_t> inCore;
    for (uint32_t v = 1; v <= n; ++v) {
      if (core.inCore(Place{static_cast<uint16_t>(v)})) inCore.push_back(v);
    }
    ASSERT_EQ(inCore.size(), core.size());
    if (inCore.empty()) continue;
    ASSERT_GE(inCore.size(), 3u);
    const std::vector<uint8_t> component = reached(graph, inCore[0], std::vector<uint8_t>(n + 1));
    uint32_t componentSize = 0;
    for (uint32_t v = 1; v <= n; ++v) componentSize += component[v];
    EXPECT_EQ(core.componentSize(), componentSize);
    uint32_t mostCutOff = 0;
    // F = {a, b}, with a = b for one sector and a = b = 0 for none.
    for (uint32_t a = 0; a <= n; ++a) {
      for (uint32_t b2 = a; b2 <= n; ++b2) {
        std::vector<uint8_t> avoided(n + 1, 0);
        if (a != 0) avoided[a] = 1;
        if (b2 != 0) avoided[b2] = 1;
        uint32_t start = 0;
        for (const uint32_t k : inCore) {
          if (avoided[k] == 0) start = k;
        }
        if (start == 0) continue;
        const std::vector<uint8_t> seen = reached(graph, start, avoided);
        for (const uint32_t k : inCore) {
          EXPECT_TRUE(avoided[k] != 0 || seen[k] != 0)
              << "sectors " << a << " and " << b2 << " part the core at " << k;
        }
        uint32_t cutOff = 0;
        for (uint32_t v = 1; v <= n; ++v) {
          cutOff += component[v] != 0 && avoided[v] == 0 && seen[v] == 0 ? 1 : 0;
        }
        mostCutOff = std::max(mostCutOff, cutOff);
      }
    }
    EXPECT_GE(core.bound(), mostCutOff);
  }
  // The maps must have cores with something to cut off.
  EXPECT_GT(coreSectors, 32u * 5u);
  EXPECT_GT(bounds, 0u);
}

// For each seed: C, the sectors that two-way warps join to the core without
// passing the seed; the core decides when C is larger than the size limit
// and the bound together, and the slots it names are those into C.
TEST(TwoWayCoreTest, SeedsKnowWhichWarpsLeadTowardsTheCore) {
  std::mt19937 rng(161803);
  size_t decided = 0;
  size_t undecided = 0;
  size_t withSlotsAway = 0;
  for (int round = 0; round < 24; ++round) {
    const testing::CoreMapShape& shape = kShapes[round % 4];
    SCOPED_TRACE("round " + std::to_string(round));
    Built b;
    build(b, shape, rng);
    const SearchGraph graph(b.map, b.settings);
    const uint32_t n = graph.sectorCount();
    for (const size_t sizeLimit : {size_t{2}, size_t{12}, size_t{n / 2}}) {
      const TwoWayCore core(graph, sizeLimit);
      if (core.size() == 0) continue;
      for (uint32_t v = 1; v <= n; ++v) {
        const Place seed{static_cast<uint16_t>(v)};
        std::vector<uint8_t> avoided(n + 1, 0);
        avoided[v] = 1;
        uint32_t start = 0;
        for (uint32_t k = 1; k <= n; ++k) {
          if (k != v && core.inCore(Place{static_cast<uint16_t>(k)})) start = k;
        }
        const std::vector<uint8_t> inC = reached(graph, start, avoided);
        size_t sizeOfC = 0;
        for (uint32_t w = 1; w <= n; ++w) sizeOfC += inC[w];
        const bool decides = sizeOfC + 1 > sizeLimit + core.bound();
        ASSERT_EQ(core.decides(seed), decides) << "seed " << v;
        if (!decides) {
          ++undecided;
          continue;
        }
        ++decided;
        const SearchGraph::Record& record = graph.record(seed);
        uint32_t slots = 0;
        for (size_t k = 0; k < record.twoWayOutCount(); ++k) {
          if (inC[record.takenIn[k].index] != 0 && record.takenIn[k] != seed) slots |= 1u << k;
        }
        EXPECT_EQ(core.slotsIntoCore(seed), slots) << "seed " << v;
        if (slots != (1u << record.twoWayOutCount()) - 1) ++withSlotsAway;
      }
    }
  }
  EXPECT_GT(decided, 100u);
  EXPECT_GT(undecided, 100u);
  EXPECT_GT(withSlotsAway, 50u);
}

// Small maps whose cores are known.
TEST(TwoWayCoreTest, KnownMaps) {
  struct Case {
    const char* name;
    uint16_t sectors;
    std::vector<std::pair<uint16_t, uint16_t>> roads;
    size_t coreSize;
    uint32_t bound;
  };
  const Case cases[] = {
      // Every sector of a ring has two neighbours: two of them part it.
      {"ring", 6, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}}, 0, 0},
      // Four sectors all joined: nothing to cut off.
      {"four joined", 4, {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}, 4, 0},
      // The same with a chain of two behind sector 4 and one behind 1 and 2.
      {"four joined with pockets",
       7,
       {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}, {4, 5}, {5, 6}, {1, 7}, {2, 7}},
       4,
       3},  // as if 5 parted 6 and 4 parted both
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SectorMap map;
    map.resize(c.sectors);
    for (uint16_t s = 1; s <= c.sectors; ++s) map.sector(s).explored = 1;
    for (const auto& [a, b] : c.roads) {
      (void)map.addWarp(a, b);
      (void)map.addWarp(b, a);
    }
    markOneWayWarps(map, c.sectors);
    SearchSettings settings;
    settings.totalSectors = c.sectors;
    const SearchGraph graph(map, settings);
    const TwoWayCore core(graph, 2);
    EXPECT_EQ(core.size(), c.coreSize);
    if (c.coreSize != 0) {
      EXPECT_EQ(core.bound(), c.bound);
    }
  }
}

}  // namespace
}  // namespace bubblefinder
