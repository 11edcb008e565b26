#include "formats/neighbourhood.h"

#include <gtest/gtest.h>

#include <vector>

#include "formats/found_bubbles.h"
#include "generator/generated_map_fixture.h"
#include "generator/map_generator.h"

namespace bubblefinder::tools {
namespace {

// The entrances of every bubble of a search, found all at once, are those
// of its neighbourhood, in every mode that changes which sectors a bubble
// takes in, on universes and towns; the bubbles of
// one search overlap, so a sector of one bubble must not count for the next.
// Found on several threads, in runs of bubbles, they are the same, and so
// they are when only the search's entrances are looked at.
TEST(NeighbourhoodTest, EveryBubbleGetsTheEntrancesOfItsNeighbourhood) {
  constexpr uint16_t kSectors = 2000;
  struct Case {
    MapKind kind;
    uint8_t oneWayEntryMode;
    uint8_t exploredOnly;
    uint8_t singleNeighbourMode;
  };
  for (const Case& c : {Case{MapKind::universe, 0, 0, 0}, Case{MapKind::universe, 1, 0, 0},
                        Case{MapKind::universe, 0, 1, 0}, Case{MapKind::universe, 0, 0, 1},
                        Case{MapKind::town, 0, 0, 0}, Case{MapKind::town, 1, 0, 0}}) {
    SCOPED_TRACE(::testing::Message()
                 << "kind " << static_cast<int>(c.kind) << ", -f " << int{c.oneWayEntryMode}
                 << ", -a " << int{c.exploredOnly} << ", -t " << int{c.singleNeighbourMode});
    const SectorMap map = generatedMap(kSectors, 3, c.kind);
    ASSERT_FALSE(::testing::Test::HasFailure());
    const uint8_t oneWayEntryMode = c.oneWayEntryMode;
    SearchSettings settings;
    settings.totalSectors = kSectors;
    settings.maxEntrances = 3;
    settings.maxBubbles = 100000;
    settings.oneWayEntryMode = oneWayEntryMode;
    settings.exploredOnly = c.exploredOnly;
    settings.singleNeighbourMode = c.singleNeighbourMode;
    const BubbleList found = foundBy(map, settings);
    std::vector<FoundBubble> bubbles;
    for (size_t i = 0; i < found.size(); ++i) {
      FoundBubble bubble;
      bubble.number = i + 1;
      bubble.interior = found[i].sectorCount() - found[i].entranceCount();
      bubble.sectors.assign(found[i].sectors().begin(), found[i].sectors().end());
      bubble.searchEntrances.assign(found[i].entrances().begin(), found[i].entrances().end());
      bubbles.push_back(std::move(bubble));
    }
    ASSERT_GT(bubbles.size(), 10u);
    // Enough bubbles for many runs of them, each bubble beside others.
    const size_t searched = bubbles.size();
    while (bubbles.size() < 3000) bubbles.push_back(bubbles[bubbles.size() % searched]);
    std::vector<std::vector<uint16_t>> expected;
    for (const FoundBubble& bubble : bubbles) {
      expected.push_back(neighbourhoodOf(bubble, map, oneWayEntryMode != 0).entrances);
    }
    for (const auto& [threads, searchEntrances] :
         {std::pair{1u, true}, std::pair{4u, true}, std::pair{1u, false}}) {
      SCOPED_TRACE(::testing::Message() << threads << " threads, search entrances "
                                        << (searchEntrances ? "given" : "not given"));
      std::vector<FoundBubble> shown = bubbles;
      if (!searchEntrances) {
        for (FoundBubble& bubble : shown) bubble.searchEntrances.clear();
      }
      findEntrances(shown, map, oneWayEntryMode != 0, threads);
      for (size_t i = 0; i < shown.size(); ++i) {
        ASSERT_EQ(shown[i].entrances, expected[i]) << "bubble " << i + 1;
      }
    }
  }
}

}  // namespace
}  // namespace bubblefinder::tools
