/*
 * Compares the whole CSV text, line ends included, for a view of two bubbles and an empty one.
 */
#include "formats/csv_format.h"

#include <gtest/gtest.h>

#include "formats/result_view_samples.h"

namespace bubblefinder::tools {
namespace {

TEST(CsvFormatTest, AHeaderAndOneRowPerBubble) {
  EXPECT_EQ(formatCsv(twoBubbleView()),
            "number,interior,entrance_sectors,seed,sectors\r\n"
            "3,3,120,120,120 121 122 130\r\n"
            "5,2,7 15,7,7 8 9 15\r\n");
  // Without bubbles the header row is still written.
  EXPECT_EQ(formatCsv(ResultView{}), "number,interior,entrance_sectors,seed,sectors\r\n");
}

}  // namespace
}  // namespace bubblefinder::tools
