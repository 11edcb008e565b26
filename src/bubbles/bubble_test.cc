/*
 * Checks how a bubble takes in sectors and entrances, how its copies behave, how two bubbles
 * compare and how one is written as text. The tests of additions and copies take the array mode
 * from their parameter and so run once for each mode with the same expectations. The comparison
 * and text tests work with growing arrays only and go through tables of cases.
 */
#include "bubbles/bubble.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "testing/search_fixtures.h"

namespace bubblefinder {
namespace {

using ::testing::ElementsAre;
using testing::makeBubble;

// Both array modes must behave alike in everything that is not memory.
class BubbleModeTest : public ::testing::TestWithParam<bool> {
 protected:
  // Room for two entrances, so that a copy of a bubble with one can still take another.
  BubbleLimits limits{51, 2, GetParam()};
};

TEST_P(BubbleModeTest, AdditionsStopAtTheLimits) {
  const BubbleLimits defaults{51, 1, GetParam()};  // maxSectors 50 + maxEntrances 1
  Bubble bubble(defaults);
  // Entrance 0 reports success but stores nothing, which only the count on the next line reveals.
  EXPECT_TRUE(bubble.addEntrance(0));
  EXPECT_EQ(bubble.entranceCount(), 0u);
  for (uint16_t s = 1; s <= 51; ++s) ASSERT_TRUE(bubble.addSector(s));
  // The refused sector must leave the bubble as it was: still 51 sectors, the last of them 51.
  EXPECT_FALSE(bubble.addSector(52));
  EXPECT_EQ(bubble.sectorCount(), 51u);
  EXPECT_EQ(bubble.sectors().back(), 51);
  EXPECT_TRUE(bubble.addEntrance(1));
  EXPECT_FALSE(bubble.addEntrance(2));
  EXPECT_TRUE(bubble.addEntrance(0));  // nothing to add, so nothing to refuse
  EXPECT_THAT(bubble.entrances(), ElementsAre(1));
}

TEST_P(BubbleModeTest, CopiesAreIndependent) {
  Bubble empty(limits);
  Bubble emptyCopy(empty);
  EXPECT_EQ(emptyCopy.sectorCount(), 0u);
  EXPECT_EQ(emptyCopy.entranceCount(), 0u);

  Bubble original = makeBubble(limits, {4, 5, 6}, {4}, 2, true);
  Bubble copy(original);
  EXPECT_TRUE(copy.equals(original));
  EXPECT_EQ(copy.oneWayExitCount(), 2u);
  EXPECT_EQ(copy.outsideEntry(), 1);
  // The copy's 7 and the original's later 9 both go to index 3. If the two shared an array, the 9
  // would overwrite the 7 and the copy would read 4, 5, 6, 9.
  ASSERT_TRUE(copy.addSector(7));
  ASSERT_TRUE(copy.addEntrance(7));
  copy.addOneWayExit(5);
  ASSERT_TRUE(original.addSector(9));
  EXPECT_THAT(original.sectors(), ElementsAre(4, 5, 6, 9));
  EXPECT_THAT(original.entrances(), ElementsAre(4));
  EXPECT_EQ(original.oneWayExitCount(), 2u);
  EXPECT_THAT(copy.sectors(), ElementsAre(4, 5, 6, 7));
  EXPECT_THAT(copy.entrances(), ElementsAre(4, 7));
  EXPECT_EQ(copy.oneWayExitCount(), 3u);
}

TEST_P(BubbleModeTest, ACopyKeepsTheLimits) {
  // Two of the three sector places and the only entrance place are taken at the start, so one more
  // sector fits and no entrance does.
  const BubbleLimits tight{3, 1, GetParam()};
  Bubble copy(makeBubble(tight, {1, 2}, {1}));
  EXPECT_TRUE(copy.addSector(3));
  EXPECT_FALSE(copy.addSector(4));
  EXPECT_FALSE(copy.addEntrance(2));
}

INSTANTIATE_TEST_SUITE_P(ArrayModes, BubbleModeTest, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "Preallocated" : "Growing"; });

// Covering has a direction, so each order has its own expectation; equality has one, checked from
// both sides.
struct Comparison {
  const char* what;
  Bubble a;
  Bubble b;
  bool equal;
  bool aCoversB;
  bool bCoversA;
};

TEST(BubbleTest, EqualsAndCovers) {
  const BubbleLimits limits{51, 3, false};
  // Taken together, the rows say that a covers b when a holds all of b's sectors, in any order,
  // and has no more entrances than b. Equality also needs the same sector order, entrance count,
  // exit count and outside entry flag.
  const Comparison cases[] = {
      {"entrance contents are not compared", makeBubble(limits, {1, 2, 3, 4}, {1, 3}),
       makeBubble(limits, {1, 2, 3, 4}, {1, 4}), true, true, true},
      {"one-way exit sectors are not compared, their number is",
       makeBubble(limits, {1, 2, 3}, {1}, 1), makeBubble(limits, {1, 2, 3}, {1}, 2), false, true,
       true},
      {"the outside entry flag is compared", makeBubble(limits, {1, 2, 3}, {1}, 0, true),
       makeBubble(limits, {1, 2, 3}, {1}), false, true, true},
      {"the number of entrances is compared", makeBubble(limits, {1, 2, 3}, {1}),
       makeBubble(limits, {1, 2, 3}, {1, 3}), false, true, false},
      {"same sectors in another order", makeBubble(limits, {1, 2, 3}, {1}),
       makeBubble(limits, {1, 3, 2}, {1}), false, true, true},
      {"more entrances never cover", makeBubble(limits, {1, 2, 3, 4, 5}, {1, 5}),
       makeBubble(limits, {1, 2, 3}, {1}), false, false, false},
      {"a larger bubble covers a part of it", makeBubble(limits, {1, 2, 3, 4, 5}, {1}),
       makeBubble(limits, {3, 1}, {3, 1}), false, true, false},
      {"one missing sector is enough", makeBubble(limits, {1, 2, 3, 4, 5}, {1}),
       makeBubble(limits, {1, 2, 6}, {1}), false, false, false},
      {"empty bubbles", Bubble(limits), Bubble(limits), true, true, true},
  };
  for (const Comparison& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a.equals(c.b), c.equal);
    EXPECT_EQ(c.b.equals(c.a), c.equal);
    EXPECT_EQ(c.a.covers(c.b), c.aCoversB);
    EXPECT_EQ(c.b.covers(c.a), c.bCoversA);
    // A bubble covers itself, so code looking for a cover among a list's bubbles has to skip the
    // bubble in question.
    EXPECT_TRUE(c.a.covers(c.a));
  }
}

// The leading number is the sector count less the entrance count: five sectors with two entrances
// give 3.
TEST(BubbleTest, Text) {
  const BubbleLimits limits{51, 3, false};
  struct Case {
    Bubble bubble;
    const char* text;
  } cases[] = {
      {makeBubble(limits, {120, 121, 122, 130}, {120}), "3:120:120:121:122:130;"},
      // One entrance writes the first sector twice, whichever sector it is.
      {makeBubble(limits, {120, 121, 122, 130}, {130}), "3:120:120:121:122:130;"},
      {makeBubble(limits, {7, 8, 9, 12, 15}, {7, 15}), "3:7:8:9:12:15;"},
      {makeBubble(limits, {65535, 1, 10000}, {65535, 1, 10000}), "0:65535:1:10000;"},
      {makeBubble(limits, {3}, {3}), "0:3:3;"},
      {Bubble(limits), "0;"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.bubble.toText(), c.text);
}

TEST(BubbleTest, TextHasNoLengthBound) {
  // 2,000 sectors of five digits: far beyond what a fixed work area holds.
  const BubbleLimits limits{2000, 1, false};
  Bubble bubble(limits);
  // 2,000 sectors less one entrance give 1999. The single entrance makes the first sector appear
  // twice: once here, once from the loop.
  std::string expected = "1999:10000:";
  for (uint16_t s = 10000; s < 12000; ++s) {
    ASSERT_TRUE(bubble.addSector(s));
    expected += std::to_string(s) + ":";
  }
  ASSERT_TRUE(bubble.addEntrance(10000));
  // The loop leaves a colon after the last sector, where the text ends in a semicolon.
  expected.back() = ';';
  EXPECT_EQ(bubble.toText(), expected);
}

}  // namespace
}  // namespace bubblefinder
