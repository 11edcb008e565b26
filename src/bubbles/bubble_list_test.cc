#include "bubbles/bubble_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "testing/search_fixtures.h"

namespace bubblefinder {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::makeBubble;
using testing::textsOf;

const BubbleLimits kLimits{51, 3, false};

TEST(BubbleListTest, AppendStopsAtTheCapacity) {
  BubbleList list(2);
  EXPECT_TRUE(list.append(makeBubble(kLimits, {1}, {1})));
  EXPECT_TRUE(list.append(makeBubble(kLimits, {2}, {2})));
  EXPECT_TRUE(list.full());
  EXPECT_FALSE(list.append(makeBubble(kLimits, {3}, {3})));
  EXPECT_EQ(textsOf(list), (std::vector<std::string>{"0:1:1;", "0:2:2;"}));
}

TEST(BubbleListTest, HoldsMoreThanSixteenBitsCount) {
  BubbleList list(70000);
  for (int i = 0; i < 70000; ++i) ASSERT_TRUE(list.append(Bubble(kLimits)));
  EXPECT_EQ(list.size(), 70000u);
  EXPECT_TRUE(list.full());
}

struct FilterCase {
  const char* what;
  std::vector<Bubble> found;
  std::vector<std::string> kept;
};

std::vector<Bubble> bubbles(std::initializer_list<const Bubble*> list) {
  std::vector<Bubble> copies;
  for (const Bubble* b : list) copies.push_back(*b);
  return copies;
}

TEST(BubbleListTest, FilterKeepsOnlyWhatNothingElseMakesRedundant) {
  const Bubble a = makeBubble(kLimits, {1, 2, 3}, {1});
  const Bubble b = makeBubble(kLimits, {4, 5, 6}, {4});
  const Bubble big = makeBubble(kLimits, {1, 2, 3, 7}, {1});
  const Bubble bigTwoEntrances = makeBubble(kLimits, {1, 2, 3, 7}, {1, 7});
  const Bubble sameTwoEntrances = makeBubble(kLimits, {1, 2, 3}, {1, 3});
  const Bubble reordered = makeBubble(kLimits, {1, 3, 2}, {1});
  const FilterCase cases[] = {
      {"empty", {}, {}},
      {"one bubble", bubbles({&a}), {"2:1:1:2:3;"}},
      {"of equal bubbles the last survives, in its own place",
       bubbles({&a, &b, &a}),
       {"2:4:4:5:6;", "2:1:1:2:3;"}},
      {"a covered bubble is dropped, before or after its cover",
       bubbles({&a, &big, &a}),
       {"3:1:1:2:3:7;"}},
      {"a cover with more entrances drops nothing",
       bubbles({&a, &bigTwoEntrances}),
       {"2:1:1:2:3;", "2:1:2:3:7;"}},
      {"same sectors: the one with fewer entrances survives",
       bubbles({&a, &sameTwoEntrances}),
       {"2:1:1:2:3;"}},
      {"same sectors in another order cover each other: both go",
       bubbles({&a, &reordered, &b}),
       {"2:4:4:5:6;"}},
      {"two equal bubbles and their cover: only the cover",
       bubbles({&a, &a, &big}),
       {"3:1:1:2:3:7;"}},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.what);
    BubbleList found(10);
    for (const Bubble& bubble : c.found) ASSERT_TRUE(found.append(bubble));
    BubbleList filtered(10);
    found.filterInto(filtered);
    EXPECT_EQ(textsOf(filtered), c.kept);
    EXPECT_EQ(found.size(), c.found.size());
  }
}

// Their texts are the same, so only the entrances show which one survived.
TEST(BubbleListTest, FilterKeepsTheLaterOfBubblesThatDifferInEntrancesOnly) {
  BubbleList found(4);
  ASSERT_TRUE(found.append(makeBubble(kLimits, {1, 2, 3}, {1, 3})));
  ASSERT_TRUE(found.append(makeBubble(kLimits, {1, 2, 3}, {1, 2})));
  BubbleList filtered(4);
  found.filterInto(filtered);
  ASSERT_EQ(filtered.size(), 1u);
  EXPECT_THAT(filtered[0].entrances(), ElementsAre(1, 2));
}

// The snapshots of one growth share their sectors in the list; other bubbles
// and preallocated ones do not, and every bubble reads back as appended, also
// across the blocks of the list's store.
TEST(BubbleListTest, NestedBubblesShareTheirSectors) {
  BubbleList list(10000);
  const std::vector<uint16_t> growth = {5, 6, 7, 8, 9, 10};
  const std::vector<uint16_t> entrances = {5, 9, 10};
  ASSERT_TRUE(
      list.append(kLimits, std::span(growth).first(4), std::span(entrances).first(1), 2, 0));
  ASSERT_TRUE(list.append(kLimits, growth, entrances, 3, 1));
  ASSERT_TRUE(list.append(kLimits, std::span(growth).first(5), entrances, 0, 0));
  EXPECT_EQ(list[1].sectors().data(), list[0].sectors().data());
  EXPECT_NE(list[2].sectors().data(), list[1].sectors().data());
  EXPECT_THAT(list[0].sectors(), ElementsAre(5, 6, 7, 8));
  EXPECT_THAT(list[1].sectors(), ElementsAre(5, 6, 7, 8, 9, 10));
  EXPECT_THAT(list[1].entrances(), ElementsAre(5, 9, 10));
  EXPECT_EQ(list[1].oneWayExitCount(), 3u);
  EXPECT_EQ(list[1].outsideEntry(), 1);
  EXPECT_THAT(list[2].sectors(), ElementsAre(5, 6, 7, 8, 9));

  BubbleLimits preallocated = kLimits;
  preallocated.preallocate = true;
  BubbleList full(10);
  ASSERT_TRUE(full.append(preallocated, std::span(growth).first(4), entrances, 0, 0));
  ASSERT_TRUE(full.append(preallocated, growth, entrances, 0, 0));
  EXPECT_NE(full[1].sectors().data(), full[0].sectors().data());
  EXPECT_THAT(full[1].sectors(), ElementsAreArray(growth));

  std::vector<uint16_t> sectors;
  for (uint16_t k = 1; k <= 3000; ++k) {
    sectors.assign(1 + k % 40, k);
    ASSERT_TRUE(list.append(kLimits, sectors, std::span(sectors).first(1), k, 0));
  }
  for (uint16_t k = 1; k <= 3000; ++k) {
    const BubbleView bubble = list[2u + k];
    ASSERT_EQ(bubble.sectorCount(), 1u + k % 40);
    ASSERT_TRUE(std::ranges::all_of(bubble.sectors(), [k](uint16_t s) { return s == k; }));
    ASSERT_EQ(bubble.oneWayExitCount(), k);
  }
}

TEST(BubbleListTest, ResultTextJoinsBehindOneSpace) {
  BubbleList list(4);
  EXPECT_EQ(list.resultText(), " ");
  ASSERT_TRUE(list.append(makeBubble(kLimits, {120, 121, 122, 130}, {120})));
  ASSERT_TRUE(list.append(makeBubble(kLimits, {7, 8, 9, 12, 15}, {7, 15})));
  ASSERT_TRUE(list.append(Bubble(kLimits)));
  EXPECT_EQ(list.resultText(), " 3:120:120:121:122:130;3:7:8:9:12:15;0;");
}

}  // namespace
}  // namespace bubblefinder
