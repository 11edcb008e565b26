#include "bubblefinder/finder.h"

#include <gtest/gtest.h>

#include <vector>

namespace bubblefinder {
namespace {

// A ring of sectors 1..900, and a chain of six sectors, 901..906, behind
// sector 100: the rest of the ring reaches the chain only through 100.
Map ringWithChain() {
  Map map;
  for (Sector s = 1; s < 900; ++s) map.links.push_back({s, static_cast<Sector>(s + 1)});
  map.links.push_back({900, 1});
  map.links.push_back({100, 901});
  for (Sector s = 901; s < 906; ++s) map.links.push_back({s, static_cast<Sector>(s + 1)});
  return map;
}

TEST(FinderTest, FindsTheBubbleBehindItsEntrance) {
  Options options;
  options.minSectors = 6;
  const Expected<Result> found = findBubbles(ringWithChain(), options);
  ASSERT_TRUE(found.ok()) << found.error().message;
  const Result& result = found.value();
  EXPECT_EQ(result.text, " 6:100:100:901:902:903:904:905:906;");
  ASSERT_EQ(result.bubbles.size(), 1u);
  const FoundBubble& bubble = result.bubbles[0];
  EXPECT_EQ(bubble.seed, 100);
  EXPECT_EQ(bubble.sectors, (std::vector<Sector>{100, 901, 902, 903, 904, 905, 906}));
  EXPECT_EQ(bubble.entrances, (std::vector<Sector>{100}));
  EXPECT_EQ(bubble.interior, (std::vector<Sector>{901, 902, 903, 904, 905, 906}));
  EXPECT_TRUE(result.complete);
  EXPECT_EQ(result.lastSeed, 906u);
  EXPECT_EQ(result.sectorCount, 906u);
}

}  // namespace
}  // namespace bubblefinder
