/*
 * Checks the marking pass on a small hand-made map and on random ones. The first two tests start
 * from the marks a map has when loadedMap returns it; the others run the pass themselves, on marks
 * first set to 1 or on maps built warp by warp. Single marks are looked up by the two ends of a
 * warp, whole maps are compared as flat lists of marks.
 */
#include "search/one_way_marks.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "testing/host_map.h"
#include "testing/random_ranges.h"
#include "testing/search_fixtures.h"

namespace bubblefinder {
namespace {

using testing::HostMap;
using testing::loadedMap;

uint8_t outMark(const SectorMap& map, uint16_t from, uint16_t to) {
  for (const WarpEntry& e : map.sector(from).outWarps()) {
    if (e.sector == to) return e.oneWay;
  }
  // The failure does not stop the test, so a value that is neither mark is returned, which cannot
  // equal an expected 0 or 1.
  ADD_FAILURE() << "no warp " << from << " -> " << to;
  return 0xff;
}

uint8_t inMark(const SectorMap& map, uint16_t at, uint16_t from) {
  for (const WarpEntry& e : map.inWarps(at)) {
    if (e.sector == from) return e.oneWay;
  }
  ADD_FAILURE() << "no warp " << from << " -> " << at;
  return 0xff;
}

// 1 <-> 2; 3 -> 4 -> 5 (5 warps on to 6, so it has data); 3 -> 7, where 7
// has no outgoing warps; 8 -> 8.
HostMap marksHost() {
  HostMap host(8);
  host.link(1, 2).warp(3, 4).warp(4, 5).warp(5, 6).warp(3, 7).warp(8, 8);
  return host;
}

// The two halves of a warp can differ: 3 -> 7 is one-way going out, but 7 has no outgoing slots to
// compare with, so its incoming mark keeps the 0 it had. 8 -> 8 is its own warp back.
TEST(OneWayMarksTest, MarksEachHalfOfEveryWarp) {
  const SectorMap map = loadedMap(marksHost());
  struct Case {
    const char* what;
    uint16_t from, to;
    uint8_t out, in;
  } cases[] = {
      {"two-way, one direction", 1, 2, 0, 0},
      {"two-way, the other direction", 2, 1, 0, 0},
      {"one-way into a sector with data", 3, 4, 1, 1},
      {"one-way into a sector without data", 3, 7, 1, 0},
      {"a warp to itself", 8, 8, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(outMark(map, c.from, c.to), c.out);
    EXPECT_EQ(inMark(map, c.to, c.from), c.in);
  }
}

// The order is fixed, by sector and outgoing before incoming, so two lists from maps with the same
// warps compare entry by entry.
std::vector<uint8_t> allMarks(const SectorMap& map) {
  std::vector<uint8_t> marks;
  for (uint16_t s = 1; s <= map.count(); ++s) {
    for (const WarpEntry& e : map.sector(s).outWarps()) marks.push_back(e.oneWay);
    for (const WarpEntry& e : map.inWarps(s)) marks.push_back(e.oneWay);
  }
  return marks;
}

TEST(OneWayMarksTest, ASecondPassGivesTheSameMarks) {
  SectorMap map = loadedMap(marksHost());
  const std::vector<uint8_t> first = allMarks(map);
  markOneWayWarps(map, map.count());
  EXPECT_EQ(allMarks(map), first);
}

TEST(OneWayMarksTest, MarksAreSetAnewExceptIntoSectorsWithoutData) {
  SectorMap map = loadedMap(marksHost());
  // With every mark at 1, a 0 found later must have been written by the pass.
  for (uint16_t s = 1; s <= map.count(); ++s) {
    for (WarpEntry& e : map.sector(s).outWarps()) e.oneWay = 1;
    for (WarpEntry& e : map.inWarps(s)) e.oneWay = 1;
  }
  markOneWayWarps(map, map.count());
  EXPECT_EQ(outMark(map, 1, 2), 0);
  EXPECT_EQ(inMark(map, 1, 2), 0);
  EXPECT_EQ(outMark(map, 8, 8), 0);
  EXPECT_EQ(inMark(map, 8, 8), 0);
  EXPECT_EQ(inMark(map, 7, 3), 1);  // 7 has no outgoing warps: left as it was
}

TEST(OneWayMarksTest, RangesOfSectorsGiveTheMarksOfOnePass) {
  std::mt19937 random(5);
  for (int trial = 0; trial < 20; ++trial) {
    const auto n = static_cast<uint16_t>(std::uniform_int_distribution<int>(1, 600)(random));
    std::uniform_int_distribution<int> sector(1, n);
    SectorMap map;
    ASSERT_TRUE(map.resize(n));
    for (int k = 0; k < 3 * n; ++k) {
      const auto from = static_cast<uint16_t>(sector(random));
      const auto to = static_cast<uint16_t>(sector(random));
      map.addWarp(from, to);
      if (random() % 2 == 0) map.addWarp(to, from);
    }
    // Copied before either pass runs, so both start from the same entries and marks.
    SectorMap inRanges = map;
    markOneWayWarps(map, n);
    markOneWayWarps(inRanges, n, testing::backwardsInRandomRanges(random, 5));
    EXPECT_EQ(allMarks(inRanges), allMarks(map)) << "trial " << trial;
  }
}

}  // namespace
}  // namespace bubblefinder
