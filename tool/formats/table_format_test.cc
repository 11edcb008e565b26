/*
 * Compares whole tables with their expected text, spaces included: one with two bubbles of
 * different widths and one without bubbles from a search that was stopped.
 */
#include "formats/table_format.h"

#include <gtest/gtest.h>

namespace bubblefinder::tools {
namespace {

TEST(TableFormatTest, OneAlignedRowPerBubbleAndWhatTheyAre) {
  // Bubbles 9 and 10 of a result: each row keeps the bubble's own number.
  ResultView view;
  // The number 10 widens the first column to two characters, so 9 is indented; the other measured
  // columns keep the widths of their headings.
  view.bubbles = {
      {9, 3, {120, 121, 122, 130}, {120}},
      {10, 12, {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, {7, 20}},
  };
  view.shownLine = "the first 2 of 12 bubbles";
  EXPECT_EQ(
      formatTable(view),
      " #  interior  entrance count  seed  entered at  sectors\n"
      " 9         3               1   120  120         120 121 122 130\n"
      "10        12               2     7  7,20        7 8 9 10 11 12 13 14 15 16 17 18 19 20\n"
      "the first 2 of 12 bubbles\n");
}

TEST(TableFormatTest, TheLastLineSaysThatTheSearchStoppedEarly) {
  ResultView view;
  view.shownLine = "0 bubbles";
  view.outcome.searched = true;
  view.outcome.stoppedBy = StopCause::kKey;
  view.outcome.lastSeed = 1234;
  view.outcome.seeds = 33000;
  // Without rows the heading is as narrow as its names, and the stop line comes after the line of
  // what is shown.
  EXPECT_EQ(formatTable(view),
            "#  interior  entrance count  seed  entered at  sectors\n0 bubbles\n"
            "the search stopped at seed 1,234 of 33,000: the space bar was pressed; the result "
            "is not complete\n");
}

}  // namespace
}  // namespace bubblefinder::tools
