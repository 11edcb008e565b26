#include "formats/neighbourhood.h"

#include <gtest/gtest.h>

#include <vector>

#include "formats/found_bubbles.h"
#include "generator/generated_map_fixture.h"
#include "generator/map_generator.h"

namespace bubblefinder::tools {
namespace {

// The entrances of every bubble of a search, found all at once, are those
// of its neighbourhood, with and without one-way entry mode; the bubbles of
// one search overlap, so a sector of one bubble must not count for the next.
// Found on several threads, in runs of bubbles, they are the same.
TEST(NeighbourhoodTest, EveryBubbleGetsTheEntrancesOfItsNeighbourhood) {
  constexpr uint16_t kSectors = 2000;
  const SectorMap map = generatedMap(kSectors, 3, MapKind::universe);
  ASSERT_FALSE(::testing::Test::HasFailure());
  for (const uint8_t oneWayEntryMode : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(static_cast<int>(oneWayEntryMode));
    SearchSettings settings;
    settings.totalSectors = kSectors;
    settings.maxEntrances = 3;
    settings.maxBubbles = 100000;
    settings.oneWayEntryMode = oneWayEntryMode;
    const BubbleList found = foundBy(map, settings);
    std::vector<FoundBubble> bubbles;
    for (size_t i = 0; i < found.size(); ++i) {
      FoundBubble bubble;
      bubble.number = i + 1;
      bubble.interior = found[i].sectorCount() - found[i].entranceCount();
      bubble.sectors.assign(found[i].sectors().begin(), found[i].sectors().end());
      bubbles.push_back(std::move(bubble));
    }
    ASSERT_GT(bubbles.size(), 20u);
    // Enough bubbles for many runs of them, each bubble beside others.
    const size_t searched = bubbles.size();
    while (bubbles.size() < 3000) bubbles.push_back(bubbles[bubbles.size() % searched]);
    std::vector<std::vector<uint16_t>> expected;
    for (const FoundBubble& bubble : bubbles) {
      expected.push_back(neighbourhoodOf(bubble, map, oneWayEntryMode != 0).entrances);
    }
    for (const unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(threads);
      std::vector<FoundBubble> shown = bubbles;
      findEntrances(shown, map, oneWayEntryMode != 0, threads);
      for (size_t i = 0; i < shown.size(); ++i) {
        ASSERT_EQ(shown[i].entrances, expected[i]) << "bubble " << i + 1;
      }
    }
  }
}

}  // namespace
}  // namespace bubblefinder::tools
