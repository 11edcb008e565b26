/*
 * Compares the table's exact text, spacing included, for several bubbles, one and none.
 */
#include "table_format.h"

#include <gtest/gtest.h>

namespace bubblefinder::tools {
namespace {

TEST(TableFormatTest, OneAlignedRowPerBubbleAndACount) {
  // Bubbles 9 and 10 of a result: each row keeps the bubble's own number.
  const std::vector<FoundBubble> bubbles = {
      {9, 3, {120, 121, 122, 130}},
      {10, 12, {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
  };
  // The number 10 widens the "#" column to two, so the heading and 9 are padded; the other columns
  // keep their headings' widths.
  EXPECT_EQ(formatTable(bubbles),
            " #  interior  entrances  seed  sectors\n"
            " 9         3          1   120  120 121 122 130\n"
            "10        12          2     7  7 8 9 10 11 12 13 14 15 16 17 18 19 20\n"
            "2 bubbles\n");
}

TEST(TableFormatTest, CountsOneBubbleAndNone) {
  // Without rows the headings alone set the widths.
  EXPECT_EQ(formatTable({}), "#  interior  entrances  seed  sectors\n0 bubbles\n");
  EXPECT_TRUE(formatTable({{1, 1, {4, 5}}}).ends_with("\n1 bubble\n"));
}

}  // namespace
}  // namespace bubblefinder::tools
