#include "formats/found_bubbles.h"

#include <gtest/gtest.h>

#include <vector>

namespace bubblefinder::tools {
namespace {

// A bubble of one entrance and one of two, as a call gives them: each keeps
// its place, its sectors and its interior size; its entrances come from the
// map later.
TEST(FoundBubblesTest, KeepsEachBubblesPlaceSectorsAndInterior) {
  std::vector<bubblefinder::FoundBubble> result(2);
  result[0].sectors = {120, 121, 122, 130};
  result[0].entrances = {120};
  result[0].interior = {121, 122, 130};
  result[1].sectors = {7, 8, 9, 12, 15};
  result[1].entrances = {7, 15};
  result[1].interior = {8, 9, 12};
  const std::vector<FoundBubble> shown = foundBubblesOf(result);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].number, 1u);
  EXPECT_EQ(shown[0].sectors, result[0].sectors);
  EXPECT_EQ(shown[0].entranceCount(), 1u);
  EXPECT_EQ(shown[1].number, 2u);
  EXPECT_EQ(shown[1].interior, 3u);
  EXPECT_EQ(shown[1].entranceCount(), 2u);
  EXPECT_TRUE(shown[1].entrances.empty());

  // Without the interiors, as the tool asks for them, the same.
  for (bubblefinder::FoundBubble& bubble : result) bubble.interior.clear();
  const std::vector<FoundBubble> bare = foundBubblesOf(result);
  ASSERT_EQ(bare.size(), 2u);
  EXPECT_EQ(bare[0].interior, 3u);
  EXPECT_EQ(bare[1].interior, 3u);
  EXPECT_EQ(bare[1].searchEntrances, result[1].entrances);
}

}  // namespace
}  // namespace bubblefinder::tools
