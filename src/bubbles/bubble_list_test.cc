#include "bubbles/bubble_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "testing/random_ranges.h"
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
  const Bubble empty(kLimits);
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
      {"a bubble after an empty one comes again later: the later survives",
       bubbles({&empty, &a, &b, &a}),
       {"0;", "2:4:4:5:6;", "2:1:1:2:3;"}},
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

// Everything a list holds of each bubble, and, when asked, which bubble
// shares the sectors of the one before.
std::vector<std::string> contentsOf(const BubbleList& list, bool sharing = false) {
  std::vector<std::string> contents;
  for (size_t i = 0; i < list.size(); ++i) {
    const BubbleView bubble = list[i];
    std::string text = bubble.toText() + " entrances";
    for (uint16_t e : bubble.entrances()) text += " " + std::to_string(e);
    text += " exits " + std::to_string(bubble.oneWayExitCount()) + " outside " +
            std::to_string(bubble.outsideEntry());
    if (sharing && i > 0 && bubble.sectorCount() != 0 &&
        bubble.sectors().data() == list[i - 1].sectors().data()) {
      text += " shared";
    }
    contents.push_back(text);
  }
  return contents;
}

// How randomGrowths() draws the sectors of a growth: from 1 to 12, or
// spread over a few thousand numbers, and with a sector now and then named
// twice in a bubble, which no search records but a list may hold.
struct GrowthSectors {
  bool spread = false;
  bool repeated = false;
};

// Growths of a few random sectors each, their snapshots one after another
// as the search records them: each begins with the sectors of the one
// before, now and then with as many sectors and other entrances; now and
// then an empty bubble, and some bubbles recorded twice.
std::vector<Bubble> randomGrowths(const BubbleLimits& limits, std::mt19937& rng, int growths,
                                  GrowthSectors drawn = {}) {
  std::vector<Bubble> bubbles;
  std::uniform_int_distribution<int> percent(0, 99);
  for (int g = 0; g < growths; ++g) {
    if (percent(rng) < 3) bubbles.emplace_back(limits);
    std::vector<uint16_t> order(12);
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<uint16_t>(1 + k);
    std::shuffle(order.begin(), order.end(), rng);
    if (drawn.spread) {
      const int base = percent(rng) * 30;
      for (uint16_t& s : order) s = static_cast<uint16_t>(base + s * 277);
    }
    if (drawn.repeated && percent(rng) < 30)
      order[1 + static_cast<size_t>(percent(rng) % 11)] = order[0];
    size_t length = 1 + static_cast<size_t>(percent(rng) % 4);
    const int snapshots = 1 + percent(rng) % 5;
    for (int k = 0; k < snapshots && length <= order.size(); ++k) {
      const std::span<const uint16_t> sectors = std::span(order).first(length);
      std::vector<uint16_t> entrances = {sectors[0]};
      for (size_t j = 1; j < length && entrances.size() < limits.maxEntranceCount; ++j) {
        if (percent(rng) < 20) entrances.push_back(sectors[j]);
      }
      bubbles.emplace_back(limits, sectors, entrances, static_cast<size_t>(percent(rng) % 3),
                           static_cast<uint8_t>(percent(rng) < 10));
      if (percent(rng) < 5) bubbles.push_back(bubbles.back());
      if (percent(rng) < 80) length += static_cast<size_t>(percent(rng) % 3);
    }
  }
  return bubbles;
}

// The bubbles of `whole` dealt out to `partCount` lists in stretches of
// random lengths, each list filling in the order of its stretches, as the
// threads of a search fill theirs chunk by chunk.
std::vector<BubbleList::Stretch> dealtOut(const std::vector<Bubble>& whole, size_t partCount,
                                          std::vector<BubbleList>& parts, std::mt19937& rng) {
  std::vector<BubbleList::Stretch> stretches;
  for (size_t p = 0; p < partCount; ++p) parts.emplace_back(100000);
  std::uniform_int_distribution<size_t> length(0, 6);
  std::uniform_int_distribution<size_t> part(0, partCount - 1);
  for (size_t at = 0; at < whole.size();) {
    const size_t end = std::min(whole.size(), at + length(rng));
    BubbleList& list = parts[part(rng)];
    const size_t begin = list.size();
    for (; at < end; ++at) EXPECT_TRUE(list.append(whole[at]));
    stretches.push_back({static_cast<size_t>(&list - parts.data()), begin, list.size()});
  }
  return stretches;
}

// Joined from lists whose stretches cut through the snapshots of one
// growth, with a capacity that cuts one stretch short, the list holds what
// appending the bubbles one by one leaves, and filters alike.
TEST(BubbleListTest, AJoinedListIsTheListOfItsBubblesAppended) {
  std::mt19937 rng(20261225);
  for (const bool preallocate : {false, true}) {
    const BubbleLimits limits{15, 3, preallocate};
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE(std::string(preallocate ? "preallocated, " : "") + "round " +
                   std::to_string(round));
      const std::vector<Bubble> whole = randomGrowths(limits, rng, 30);
      const auto capacity = static_cast<uint32_t>(
          round % 3 == 0 ? whole.size() + 1
                         : std::uniform_int_distribution<size_t>(0, whole.size())(rng));
      BubbleList appended(capacity);
      for (const Bubble& bubble : whole) (void)appended.append(bubble);
      std::vector<BubbleList> parts;
      const std::vector<BubbleList::Stretch> stretches = dealtOut(whole, 3, parts, rng);
      BubbleList joined(capacity);
      const size_t taken =
          round % 2 == 0 ? joined.join(parts, stretches)
                         : joined.join(parts, stretches, testing::backwardsInRandomRanges(rng, 4));
      EXPECT_EQ(taken, appended.size());
      EXPECT_EQ(joined.full(), appended.full());
      EXPECT_EQ(textsOf(joined), textsOf(appended));
      // Where the sectors lie may differ: not what they are.
      EXPECT_EQ(contentsOf(joined), contentsOf(appended));
      BubbleList fromJoined(capacity);
      joined.filterInto(fromJoined);
      BubbleList fromAppended(capacity);
      appended.filterInto(fromAppended);
      EXPECT_EQ(contentsOf(fromJoined, true), contentsOf(fromAppended, true));
      // It goes on as a list of its own.
      const Bubble more = makeBubble(limits, {20, 21}, {20});
      EXPECT_EQ(joined.append(more), appended.append(more));
      EXPECT_EQ(contentsOf(joined).back(), contentsOf(appended).back());
    }
  }
}

// What the filter keeps, bubble by bubble: those that neither an equal
// bubble after them nor another, not equal bubble that covers them makes
// redundant.
std::vector<std::string> keptByDefinition(const BubbleList& found) {
  std::vector<std::string> kept;
  for (size_t i = 0; i < found.size(); ++i) {
    bool dropped = false;
    for (size_t j = 0; j < found.size() && !dropped; ++j) {
      if (j == i) continue;
      dropped = found[i].equals(found[j]) ? j > i : found[j].covers(found[i]);
    }
    if (!dropped) kept.push_back(found[i].toText());
  }
  return kept;
}

// On lists whose seeds lie together, as a search's do, and on lists whose
// seeds come back later, with copies of earlier bubbles far from them, or
// whose empty bubbles lie among the others, the filter keeps what its
// definition keeps, with and without a runner.
TEST(BubbleListTest, FilterKeepsWhatItsDefinitionKeepsOnRandomLists) {
  std::mt19937 rng(20261226);
  const BubbleLimits limits{15, 3, false};
  size_t keptInAll = 0;
  size_t foundInAll = 0;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<Bubble> bubbles = randomGrowths(limits, rng, 40);
    if (round % 2 == 0) {
      // By seed, the empty ones last.
      std::stable_sort(bubbles.begin(), bubbles.end(), [](const Bubble& a, const Bubble& b) {
        const uint32_t seedA = a.sectorCount() == 0 ? UINT32_MAX : a.sectors().front();
        const uint32_t seedB = b.sectorCount() == 0 ? UINT32_MAX : b.sectors().front();
        return seedA < seedB;
      });
    } else {
      std::uniform_int_distribution<size_t> at(0, bubbles.size() - 1);
      for (int copies = 0; copies < 8; ++copies) {
        const size_t from = at(rng);
        const size_t to = std::max(from, at(rng));
        bubbles.insert(bubbles.begin() + static_cast<std::ptrdiff_t>(to), Bubble(bubbles[from]));
      }
    }
    BubbleList found(100000);
    for (const Bubble& bubble : bubbles) ASSERT_TRUE(found.append(bubble));
    const std::vector<std::string> expected = keptByDefinition(found);
    BubbleList alone(100000);
    found.filterInto(alone);
    EXPECT_EQ(textsOf(alone), expected);
    BubbleList byPieces(100000);
    found.filterInto(byPieces, testing::backwardsInRandomRanges(rng, 4));
    EXPECT_EQ(contentsOf(byPieces, true), contentsOf(alone, true));
    keptInAll += expected.size();
    foundInAll += found.size();
  }
  EXPECT_GT(foundInAll, 2 * keptInAll);
}

// On lists whose sectors fill several hundred numbers, whose bubbles may
// name a sector twice or get the full room of their limits, and into lists
// that fill up before the end, the filter keeps what its definition keeps,
// with and without a runner, and lays out its copies alike.
TEST(BubbleListTest, FilterKeepsWhatItsDefinitionKeepsOnSpreadLists) {
  std::mt19937 rng(20261227);
  for (const bool preallocate : {false, true}) {
    const BubbleLimits limits{15, 3, preallocate};
    for (int round = 0; round < 40; ++round) {
      SCOPED_TRACE(std::string(preallocate ? "preallocated, " : "") + "round " +
                   std::to_string(round));
      const std::vector<Bubble> bubbles =
          randomGrowths(limits, rng, 60, {.spread = true, .repeated = round % 2 == 1});
      BubbleList found(100000);
      for (const Bubble& bubble : bubbles) ASSERT_TRUE(found.append(bubble));
      std::vector<std::string> expected = keptByDefinition(found);
      const auto capacity = static_cast<uint32_t>(
          round % 4 == 3 ? std::uniform_int_distribution<size_t>(0, expected.size())(rng)
                         : found.size());
      expected.resize(std::min<size_t>(expected.size(), capacity));
      BubbleList alone(capacity);
      found.filterInto(alone);
      EXPECT_EQ(textsOf(alone), expected);
      BubbleList byPieces(capacity);
      found.filterInto(byPieces, testing::backwardsInRandomRanges(rng, 6));
      EXPECT_EQ(contentsOf(byPieces, true), contentsOf(alone, true));
    }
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

// Written by ranges cut anew for each pass, the last range first, the text
// is each bubble's in order: short texts of small sectors and empty bubbles
// lie at the ranges' edges, where a range's writes must stay its own.
TEST(BubbleListTest, ResultTextByRangesIsTheTextOfEachBubbleInOrder) {
  std::mt19937 rng(20261225);
  const BubbleLimits limits{15, 3, false};
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    BubbleList found(100000);
    for (const Bubble& bubble : randomGrowths(limits, rng, 30, {.spread = round % 2 == 1})) {
      ASSERT_TRUE(found.append(bubble));
    }
    std::string expected = " ";
    for (size_t i = 0; i < found.size(); ++i) expected += found[i].toText();
    EXPECT_EQ(found.resultText(), expected);
    EXPECT_EQ(found.resultText(testing::backwardsInRandomRanges(rng, 1 + round % 9)), expected);
  }
}

}  // namespace
}  // namespace bubblefinder
