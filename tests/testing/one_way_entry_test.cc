#include "testing/one_way_entry.h"

#include <gtest/gtest.h>

#include "testing/host_map.h"
#include "testing/search_fixtures.h"

namespace bubblefinder::testing {
namespace {

// Sectors 1 to 4 in a two-way path 1-2-3-4, 4 warping back to 1 as well,
// and 9 with one-way warps into 2 and 3; 3 warps one-way to 5, which has no
// outgoing warps (so its incoming warp from 3 stays unmarked).
SectorMap entryMap() {
  HostMap host(9);
  host.path({1, 2, 3, 4}).link(4, 1).warp(9, 2).warp(9, 3).warp(3, 5);
  return loadedMap(host);
}

TEST(OneWayEntryTest, FollowsTheOneWayWarpsIntoTheBubble) {
  const BubbleLimits limits{51, 3, false};
  const SectorMap map = entryMap();
  struct Case {
    const char* what;
    Bubble bubble;
    bool expected;
  } cases[] = {
      {"no outside entry marked", makeBubble(limits, {1, 2, 3, 4}, {1}), false},
      {"one-way warp from 9 into 2", makeBubble(limits, {1, 2, 3, 4}, {1}, 0, true), true},
      {"a bubble of one sector", makeBubble(limits, {2}, {2}, 0, true), false},
      {"the seed is never examined", makeBubble(limits, {2, 1}, {2}, 0, true), false},
      {"entrances are not examined", makeBubble(limits, {1, 2, 3}, {1, 2, 3}, 0, true), false},
      {"3 examined when it is no entrance", makeBubble(limits, {1, 2, 3}, {1, 2}, 0, true), true},
      {"the source is inside", makeBubble(limits, {1, 9, 2, 3}, {1}, 0, true), false},
      {"two-way warps do not count", makeBubble(limits, {9, 4, 1}, {9}, 0, true), false},
      {"unmarked warps into a sector without data do not count",
       makeBubble(limits, {1, 5}, {1}, 0, true), false},
      {"no entrances: every sector but the first is examined",
       makeBubble(limits, {1, 2}, {}, 0, true), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(hasOneWayEntry(c.bubble, map), c.expected);
  }
}

}  // namespace
}  // namespace bubblefinder::testing
