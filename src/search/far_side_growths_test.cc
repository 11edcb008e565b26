#include "search/far_side_growths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/settings.h"
#include "testing/host_map.h"
#include "testing/search_fixtures.h"

namespace bubblefinder {
namespace {

using testing::HostMap;
using testing::loadedMap;
using testing::settingsFor;

constexpr uint16_t kMember = 1;

// Sector 1 on the near side, joined to sector 2, beyond which lies a ring of
// `ring` sectors (3 and the last one joined to 2): a far side of `ring`
// sectors, every warp two-way unless `oneWayInRing`.
HostMap ringBeyond(uint32_t ring, bool oneWayInRing) {
  HostMap host(2 + ring + 1);
  host.link(1, 2).link(2, 3).link(2, 2 + ring);
  for (uint32_t s = 3; s < 2 + ring; ++s) host.link(s, s + 1);
  if (oneWayInRing) host.warp(3 + ring / 2, static_cast<int32_t>(3 + ring));
  return host;
}

// The answer for a work list of `count` sectors ending with sector 2, with
// sectors 1 and 2 in the candidate; or, for `count` 0, for sector 2 as the
// seed of a candidate that has sector 1 outside and the ring's ends inside.
size_t lastUsefulPosition(const HostMap& host, size_t sizeLimit, size_t count,
                          size_t mostSmallSteps = FarSideWalks::kMostSmallSteps) {
  const SectorMap map = loadedMap(host);
  const SearchGraph graph(map, settingsFor(host));
  const FarSideWalks walks(graph, sizeLimit, 3, mostSmallSteps);
  FarSideGrowths farSides(graph, walks);
  std::vector<SearchGraph::Record> records(graph.sectorCount() + 1);
  records[graph.placeOf(2).index].stamp = kMember;
  if (count == 0) {
    records[graph.placeOf(3).index].stamp = kMember;
    records[graph.placeOf(static_cast<uint16_t>(host.sectors() - 1)).index].stamp = kMember;
    return farSides.lastUsefulPositionOfSeed(graph.placeOf(2), records.data(), kMember);
  }
  records[graph.placeOf(1).index].stamp = kMember;
  return farSides.lastUsefulPosition(graph.placeOf(2), count, records.data(), kMember);
}

// The walk from sector 2 takes in both ends of the ring and then one more
// sector with each expansion, two of them unexpanded, so that a snapshot of
// three entrances may follow any expansion: expansion t takes the walk's
// list to t + 2 sectors, up to the 21 of sector 2 and the ring, at t = 19.
// A growth that comes to sector 2 with `count` sectors, position count - 1,
// can complete exactly while the ring fits beside them. Otherwise it is left
// after the last expansion that keeps its list within the size limit.
TEST(FarSideGrowthsTest, LeavesOnlyGrowthsThatCannotComplete) {
  const HostMap host = ringBeyond(20, false);
  constexpr size_t kLimit = 40;
  EXPECT_EQ(lastUsefulPosition(host, kLimit, 2), FarSideGrowths::kNoLimit);
  EXPECT_EQ(lastUsefulPosition(host, kLimit, 20), FarSideGrowths::kNoLimit);
  // 20 sectors and 21 of the walk are one too many. 20 of the walk fit,
  // after its 18th expansion, at position 20 + 18 - 1.
  EXPECT_EQ(lastUsefulPosition(host, kLimit, 21), 37u);
  // 11 fit beside 29, after the 9th expansion, at position 29 + 9 - 1.
  EXPECT_EQ(lastUsefulPosition(host, kLimit, 30), 37u);
}

// The walk of the ring keeps 21 small steps: with room for fewer, it tells
// nothing.
TEST(FarSideGrowthsTest, KeepsNoMoreSmallStepsThanItHasRoomFor) {
  const HostMap host = ringBeyond(20, false);
  EXPECT_EQ(lastUsefulPosition(host, 40, 21, 21), 37u);
  EXPECT_EQ(lastUsefulPosition(host, 40, 21, 20), FarSideGrowths::kNoLimit);
}

// The walks are kept for every search of the map: a second search finds
// the walk the first one made, and the room for small steps is theirs
// together.
TEST(FarSideGrowthsTest, SearchesShareTheWalksTheyMake) {
  const HostMap host = ringBeyond(20, false);
  const SectorMap map = loadedMap(host);
  const SearchGraph graph(map, settingsFor(host));
  const FarSideWalks walks(graph, 40, 3, 30);
  const Place two = graph.placeOf(2);
  std::vector<SearchGraph::Record> records(graph.sectorCount() + 1);
  records[two.index].stamp = kMember;
  records[graph.placeOf(1).index].stamp = kMember;
  // Sector 2's slot of the warp to sector 1.
  size_t nearSlot = 0;
  while (graph.record(two).takenIn[nearSlot] != graph.placeOf(1)) ++nearSlot;

  FarSideGrowths first(graph, walks);
  EXPECT_EQ(walks.walk(two, nearSlot), nullptr);
  EXPECT_EQ(first.lastUsefulPosition(two, 21, records.data(), kMember), 37u);
  const FarSideWalks::Walk* kept = walks.walk(two, nearSlot);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->smallSteps.size(), 21u);
  EXPECT_EQ(walks.smallStepRoom(), 9u);

  FarSideGrowths second(graph, walks);
  EXPECT_EQ(second.lastUsefulPosition(two, 30, records.data(), kMember), 37u);
  EXPECT_EQ(walks.walk(two, nearSlot), kept);
  EXPECT_EQ(walks.smallStepRoom(), 9u);
}

// Seeded at sector 2, the seeding stands for the walk's first expansion:
// the ring fits a limit of 21, and with 20 the last position that fits is
// that of the walk's 18th expansion, 17.
TEST(FarSideGrowthsTest, AnswersForTheWalkOfTheSeed) {
  const HostMap host = ringBeyond(20, false);
  EXPECT_EQ(lastUsefulPosition(host, 21, 0), FarSideGrowths::kNoLimit);
  EXPECT_EQ(lastUsefulPosition(host, 20, 0), 17u);
}

// A far side with a warp that is not two-way may be joined to the
// candidate's side by it: the walk tells nothing of it, whichever side the
// growth comes from.
TEST(FarSideGrowthsTest, TellsNothingOfAFarSideWithOtherWarps) {
  const HostMap host = ringBeyond(20, true);
  EXPECT_EQ(lastUsefulPosition(host, 40, 21), FarSideGrowths::kNoLimit);
  EXPECT_EQ(lastUsefulPosition(host, 40, 30), FarSideGrowths::kNoLimit);

  // Sector 2 between a ring of 20 sectors (3 to 22) and a chain of 30 (23
  // to 52) with a one-way warp at its end. A growth that comes from the
  // ring may not walk the chain; one from the chain may walk the ring.
  HostMap both(53);
  both.link(2, 3).link(2, 22).link(2, 23).warp(53, 52);
  for (uint32_t s = 3; s < 22; ++s) both.link(s, s + 1);
  for (uint32_t s = 23; s < 52; ++s) both.link(s, s + 1);
  const SectorMap map = loadedMap(both);
  const SearchGraph graph(map, settingsFor(both));
  const FarSideWalks walks(graph, 30, 3);
  FarSideGrowths farSides(graph, walks);
  std::vector<SearchGraph::Record> records(graph.sectorCount() + 1);
  records[graph.placeOf(2).index].stamp = kMember;
  records[graph.placeOf(23).index].stamp = kMember;
  // With 10 sectors before it, the ring's 21 do not fit.
  EXPECT_NE(farSides.lastUsefulPosition(graph.placeOf(2), 11, records.data(), kMember),
            FarSideGrowths::kNoLimit);
  records[graph.placeOf(23).index].stamp = 0;
  records[graph.placeOf(3).index].stamp = kMember;
  records[graph.placeOf(22).index].stamp = kMember;
  EXPECT_EQ(farSides.lastUsefulPosition(graph.placeOf(2), 10, records.data(), kMember),
            FarSideGrowths::kNoLimit);
}

}  // namespace
}  // namespace bubblefinder
