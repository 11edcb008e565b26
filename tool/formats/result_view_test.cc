/*
 * Checks the choice of bubbles by number, sector and limit, the sentence for a search that stopped
 * early, and the grouping of digits. The cases are tables of inputs and the exact wording
 * expected, so a change of wording in the code must be made here as well.
 */
#include "formats/result_view.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace bubblefinder::tools {
namespace {

// Sector 6 is in three of the four bubbles and sector 1 in one, which gives the cases both the
// plural and the singular verb.
std::vector<FoundBubble> fourBubbles() {
  return {
      {1, 2, {1, 2, 3}, {}}, {2, 2, {4, 5, 6}, {}}, {3, 2, {6, 7, 8}, {}}, {4, 2, {6, 9, 10}, {}}};
}

TEST(ResultViewTest, TheOptionsChooseBubblesAndTheLineSaysWhichOfTheWhole) {
  // A 0 in bubble, sector or limit leaves that option unset; the numbers are those of the bubbles
  // expected, in order.
  struct Case {
    size_t bubble;
    uint16_t sector;
    size_t limit;
    std::vector<size_t> numbers;
    std::string line;
  } cases[] = {
      {0, 0, 0, {1, 2, 3, 4}, "4 bubbles"},
      {3, 0, 0, {3}, "bubble 3 of 4"},
      {0, 6, 0, {2, 3, 4}, "3 of 4 bubbles hold sector 6"},
      {0, 1, 0, {1}, "1 of 4 bubbles holds sector 1"},
      {0, 11, 0, {}, "0 of 4 bubbles hold sector 11"},
      {0, 0, 2, {1, 2}, "the first 2 of 4 bubbles"},
      {0, 0, 9, {1, 2, 3, 4}, "4 bubbles"},
      {0, 6, 2, {2, 3}, "the first 2 of the 3 of 4 bubbles that hold sector 6"},
  };
  for (const Case& c : cases) {
    // Names the failing case by its expected line.
    SCOPED_TRACE(c.line);
    ToolOptions options;
    options.bubble = c.bubble;
    options.sector = c.sector;
    options.limit = c.limit;
    const Choice choice = chooseBubbles(fourBubbles(), options);
    EXPECT_EQ(choice.error, "");
    std::vector<size_t> numbers;
    for (const FoundBubble& b : choice.bubbles) numbers.push_back(b.number);
    EXPECT_EQ(numbers, c.numbers);
    EXPECT_EQ(choice.shownLine, c.line);
  }
  // Bubble 5 is the first number beyond a result of four.
  ToolOptions beyond;
  beyond.bubble = 5;
  EXPECT_EQ(chooseBubbles(fourBubbles(), beyond).error, "there is no bubble 5; the result holds 4");
}

TEST(ResultViewTest, TheStopLineNamesTheCauseAndTheSeed) {
  ResultView view;
  // An outcome left at its defaults counts as complete, so there is no line.
  EXPECT_EQ(view.stopLine(), "");
  view.outcome.stoppedBy = StopCause::kMaxBubbles;
  view.outcome.lastSeed = 5123;
  view.outcome.seeds = 33000;
  // The 1,024 is the default list size of the settings, which this test has not set yet.
  EXPECT_EQ(view.stopLine(),
            "the search stopped at seed 5,123 of 33,000: the list of found bubbles was full at "
            "1,024 (at that rate all seeds need about -r6600); the result is not complete");
  // The estimate scales the list to every seed, rounded up to two digits,
  // and is always more than the list held.
  struct Case {
    uint32_t maxBubbles, seed, seeds;
    std::string estimate;
  };
  // In turn: 5 * 1000 / 1 is 5000; 5 * 1000 / 236 rounds up to 22; 1024 * 1000 / 999 gives 1026
  // and then 1100; 1 * 1000 / 1000 gives 1, raised to 2.
  for (const Case& c : std::vector<Case>{{5, 1, 1000, "-r5000"},
                                         {5, 236, 1000, "-r22"},
                                         {1024, 999, 1000, "-r1100"},
                                         {1, 1000, 1000, "-r2"}}) {
    view.settings.maxBubbles = c.maxBubbles;
    view.outcome.lastSeed = c.seed;
    view.outcome.seeds = c.seeds;
    // The closing parenthesis makes the whole number match, so -r22 is not found in -r220.
    EXPECT_NE(view.stopLine().find("about " + c.estimate + ")"), std::string::npos)
        << view.stopLine();
  }
}

TEST(ResultViewTest, SeparatorsGoBetweenGroupsOfThree) {
  EXPECT_EQ(withSeparators(0), "0");
  EXPECT_EQ(withSeparators(999), "999");
  EXPECT_EQ(withSeparators(1000), "1,000");
  EXPECT_EQ(withSeparators(4294967295), "4,294,967,295");
}

}  // namespace
}  // namespace bubblefinder::tools
