/*
 * Builds small maps, some by hand and some at random, lays each out as a SearchGraph and compares
 * what the graph reports with values worked out beforehand. The numbering of places comes first,
 * since the later checks reach a record through placeOf() and turn its slots back into sector
 * numbers with sectorAt(). The record checks then cover slot order, spilling, the room of a pass
 * and the data-test bits. The last test packs and unpacks info values without a map. No state
 * passes from one test to the next.
 */
#include "search/search_graph.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "base/settings.h"
#include "testing/host_map.h"
#include "testing/search_fixtures.h"

namespace bubblefinder {
namespace {

using ::testing::ElementsAreArray;
using testing::HostMap;
using testing::loadedMap;
using testing::settingsFor;

// The sectors by place, place 1 first.
std::vector<uint16_t> sectorsByPlace(const SearchGraph& graph) {
  std::vector<uint16_t> sectors;
  // Place 0 is no sector, so the walk starts at 1 and includes the last place. The counter is
  // wider than a place's 16 bits, so it can pass the largest one and end the loop.
  for (uint32_t p = 1; p <= graph.sectorCount(); ++p) {
    sectors.push_back(graph.sectorAt(Place{static_cast<uint16_t>(p)}));
  }
  return sectors;
}

// The sectors in a record's slots, in slot order. REQUIRES: the record is not spilled, since
// takenInCount() is then the marker 7 and the loop would run past the six slots.
std::vector<uint16_t> takenInSectors(const SearchGraph& graph, uint16_t sectorNumber) {
  const SearchGraph::Record& record = graph.record(graph.placeOf(sectorNumber));
  std::vector<uint16_t> sectors;
  for (uint32_t k = 0; k < record.takenInCount(); ++k) {
    sectors.push_back(graph.sectorAt(record.takenIn[k]));
  }
  return sectors;
}

// Order matters in the comparison. In the second map sector 1 places 4 and 2, then 4 places 6 and
// 2 places 5; no warp leads to 3, so it comes last. In the fourth, following incoming warps would
// give 1, 3, 2, 4.
TEST(SearchGraphTest, PlacesNumberTheSectorsBreadthFirstOverTheirOutgoingWarps) {
  struct Case {
    const char* what;
    HostMap host;
    std::vector<uint16_t> byPlace;
  } cases[] = {
      {"no warps: sector order", HostMap(4), {1, 2, 3, 4}},
      {"targets in the order of the warps, level by level",
       std::move(HostMap(6).warp(1, 4).warp(1, 2).warp(4, 6).warp(2, 5)),
       {1, 4, 2, 6, 5, 3}},
      {"two-way warps are walked once", std::move(HostMap(5).path({5, 3, 1, 4})), {1, 3, 4, 5, 2}},
      {"incoming warps are not followed",
       std::move(HostMap(4).warp(3, 1).warp(4, 2)),
       {1, 2, 3, 4}},
      {"a new start for each part of the map",
       std::move(HostMap(6).link(2, 6).link(3, 5)),
       {1, 2, 6, 3, 5, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The graph copies what it needs and keeps no reference to the map, so the map need not
    // outlive this statement.
    const SearchGraph graph(loadedMap(c.host), settingsFor(c.host));
    EXPECT_THAT(sectorsByPlace(graph), ElementsAreArray(c.byPlace));
  }
}

TEST(SearchGraphTest, PlaceOfAndSectorAtAreInverses) {
  std::mt19937 rng(14);
  for (const uint32_t sectors : {1u, 2u, 30u, 500u}) {
    SCOPED_TRACE(sectors);
    HostMap host(sectors);
    for (uint32_t s = 1; s <= sectors; ++s) {
      const uint32_t warps = rng() % 4;
      // A draw may repeat a target or name s itself; with a single sector it can only be s.
      for (uint32_t k = 0; k < warps; ++k) host.warp(s, static_cast<int32_t>(1 + rng() % sectors));
    }
    const SearchGraph graph(loadedMap(host), settingsFor(host));
    ASSERT_EQ(graph.sectorCount(), sectors);
    for (uint32_t s = 1; s <= sectors; ++s) {
      const Place place = graph.placeOf(static_cast<uint16_t>(s));
      EXPECT_GE(place.index, 1u);
      EXPECT_LE(place.index, sectors);
      EXPECT_EQ(graph.sectorAt(place), s);
      // Here s stands for a place, as places and sector numbers both run from 1 to `sectors`.
      EXPECT_EQ(graph.placeOf(graph.sectorAt(Place{static_cast<uint16_t>(s)})).index, s);
    }
  }
}

// Sector 1 has a two-way warp to 2 and one-way warps into it from 3 to
// 2 + others; the record holds them while they fit in its six slots. The
// room of a pass is that of the targets and then of every incoming warp.
TEST(SearchGraphTest, OtherSourcesSpillWhenTheyDoNotFitBesideTheTargets) {
  // With 4 others the slots hold 1 + 4 = 5 sectors and the room is max(1, 1 + 5) = 6. With 6
  // others, 1 + 6 exceeds the six slots, so the record spills.
  struct Case {
    uint32_t others;
    uint32_t takenInCount;
    uint32_t onePassRoom;
  } cases[] = {
      {0, 1, 2},
      {4, 5, 6},
      {5, 6, 7},
      {6, SearchGraph::kSpilled, SearchGraph::kNoOnePass},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.others);
    HostMap host(8);
    host.link(1, 2);
    for (uint32_t source = 3; source < 3 + c.others; ++source) host.warp(source, 1);
    const SearchGraph graph(loadedMap(host), settingsFor(host));
    const Place one = graph.placeOf(1);
    const SearchGraph::Record& record = graph.record(one);
    EXPECT_EQ(record.outCount(), 1u);
    EXPECT_EQ(record.twoWayOutCount(), 1u);
    EXPECT_EQ(record.takenInCount(), c.takenInCount);
    EXPECT_EQ(record.spilled(), c.takenInCount == SearchGraph::kSpilled);
    EXPECT_EQ(record.onePassRoom(), c.onePassRoom);
    // The shared array lists every source, spilled or not. Sector 2 counts here but not among the
    // others, because it is also a target of sector 1.
    EXPECT_EQ(graph.inCount(one), 1 + c.others);
    EXPECT_EQ(graph.otherInSources(one).size(), c.others);
    if (!record.spilled()) {
      std::vector<uint16_t> expected = {2};
      for (uint16_t source = 3; source < 3 + c.others; ++source) expected.push_back(source);
      EXPECT_THAT(takenInSectors(graph, 1), ElementsAreArray(expected));
    }
  }
}

// Sector 1 takes in 2, 3 and 4 by two-way warps and 5 by a one-way warp
// into it. A sector fails the data tests when one of its targets has no
// data: 3 warps to 7 and 5 to 8, neither of which has warps of its own.
TEST(SearchGraphTest, EachSlotSaysWhetherItsSectorFailsTheDataTests) {
  HostMap host(8);
  host.link(1, 2).link(1, 3).link(1, 4).warp(5, 1).warp(3, 7).warp(5, 8);
  const SearchGraph graph(loadedMap(host), settingsFor(host));
  // Slots count from bit 0: sector 1 holds 3 in slot 1 and 5 in slot 3, hence 0b1010. Sector 7
  // passes although 3 fails because of it: a target needs outgoing warps here, while for its own
  // test being explored is enough. The warps 3 to 7 and 5 to 8 are one-way, so they take up no
  // slot of 3 or 5.
  struct Case {
    uint16_t sector;
    std::vector<uint16_t> takenIn;
    bool failsDataTests;
    uint32_t slotsFailingData;
  } cases[] = {
      {1, {2, 3, 4, 5}, false, 0b1010},
      {2, {1}, false, 0},
      {3, {1}, true, 0},
      {5, {}, true, 0},
      {7, {3}, false, 0b1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sector);
    const Place place = graph.placeOf(c.sector);
    const SearchGraph::Record& record = graph.record(place);
    EXPECT_THAT(takenInSectors(graph, c.sector), ElementsAreArray(c.takenIn));
    EXPECT_EQ(record.failsDataTests(), c.failsDataTests);
    EXPECT_EQ(graph.dataOk(place), !c.failsDataTests);
    EXPECT_EQ(record.slotsFailingData(), c.slotsFailingData);
    if (c.failsDataTests) {
      EXPECT_EQ(record.onePassRoom(), SearchGraph::kNoOnePass);
    }
  }
}

// The cases fill one field at a time, then several together, so a wrong shift or width shows up as
// a changed neighbour. encode() does not mask its values, so each must fit its field.
TEST(SearchGraphTest, InfoFieldsEncodeAndDecodeWithoutTouchingEachOther) {
  using Info = SearchGraph::Info;
  struct Case {
    Info fields;
    uint16_t info;
  } cases[] = {
      {{}, 0},
      {{6, 0, 0, false, 0}, 6},
      {{0, 6, 0, false, 0}, 6 << 3},
      {{0, 0, SearchGraph::kSpilled, false, 0}, 7 << 6},
      {{0, 0, 0, true, 0}, 1 << 9},
      {{0, 0, 0, false, 0b100001}, 0b100001 << 10},
      {{6, 6, 7, true, 0b111111}, 6 | 6 << 3 | 7 << 6 | 1 << 9 | 0b111111 << 10},
      {{5, 3, 6, false, 0b010101}, 5 | 3 << 3 | 6 << 6 | 0b010101 << 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.info);
    EXPECT_EQ(SearchGraph::encode(c.fields), c.info);
    EXPECT_EQ(SearchGraph::decode(c.info), c.fields);
    // The accessors read their bits from info directly rather than through decode(), so they are
    // checked separately.
    const SearchGraph::Record record{{}, c.info, 0};
    EXPECT_EQ(record.outCount(), c.fields.outCount);
    EXPECT_EQ(record.twoWayOutCount(), c.fields.twoWayOutCount);
    EXPECT_EQ(record.takenInCount(), c.fields.takenInCount);
    EXPECT_EQ(record.failsDataTests(), c.fields.failsDataTests);
    EXPECT_EQ(record.slotsFailingData(), c.fields.slotsFailingData);
  }
}

}  // namespace
}  // namespace bubblefinder
