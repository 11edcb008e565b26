/*
 * Compares the summary's text with exact expected lines, for the sample view of two bubbles, for
 * forty bubbles of different sizes and for a map that lost warps.
 */
#include "formats/summary_format.h"

#include <gtest/gtest.h>

#include "formats/result_view_samples.h"

namespace bubblefinder::tools {
namespace {

TEST(SummaryFormatTest, CountsCoverageSearchTimesAndHistograms) {
  const std::string summary = formatSummary(twoBubbleView());
  // The two bubbles share no sector, so 4 + 4 = 8 are covered; the 1,000 sectors of the map are
  // the default of the settings.
  EXPECT_TRUE(
      summary.starts_with("bubbles:         2 of 6 bubbles hold sector 8\n"
                          "sectors covered: 8 of 1,000 (0.8%)\n"
                          "search:          complete, all 1,000 seeds\n"
                          "time:            loading 0.000 s, search 0.000 s, filter 0.000 s\n"
                          "threads:         1\n"))
      << summary;
  // Each value occurs once, which is also the highest count, so each bar has the full 30 marks.
  EXPECT_TRUE(
      summary.ends_with("interior sectors:\n"
                        "          2  ############################## 1\n"
                        "          3  ############################## 1\n"
                        "entrances:\n"
                        "          1  ############################## 1\n"
                        "          2  ############################## 1\n"))
      << summary;
}

TEST(SummaryFormatTest, ManyValuesShareRows) {
  ResultView view;
  // Interiors run from 1 to 40. Each bubble lists a single sector repeatedly, as only the
  // histogram of interiors matters here.
  for (size_t n = 1; n <= 40; ++n) {
    view.bubbles.push_back({n, n, std::vector<uint16_t>(n + 1, static_cast<uint16_t>(n)), {}});
  }
  const std::string summary = formatSummary(view);
  // A span of 40 gives (40 + 9) / 10 = 4 values to a row, and with four bubbles in each row the
  // bars are all full.
  EXPECT_NE(summary.find("\n        1-4  ############################## 4\n"), std::string::npos)
      << summary;
  // The tenth row starts at 1 + 9 * 4 = 37.
  EXPECT_NE(summary.find("\n      37-40  ############################## 4\n"), std::string::npos);
}

TEST(SummaryFormatTest, AChangedMapIsSaid) {
  ResultView view;
  // The warps come from this total and the sectors from the length of the list, so the two are set
  // to agree: 3 + 1 = 4.
  view.droppedWarps = 4;
  view.droppedFrom = {{7, 3}, {9, 1}};
  EXPECT_NE(formatSummary(view).find(
                "\nmap:             changed: 4 warps beyond the sixth of their sector dropped from "
                "2 sectors\n"),
            std::string::npos)
      << formatSummary(view);
}

}  // namespace
}  // namespace bubblefinder::tools
