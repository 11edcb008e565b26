#include "html/html_format.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "formats/result_view_samples.h"

namespace bubblefinder::tools {
namespace {

constexpr char kPage[] =
    R"(<html><script type="application/json" id="bubble-finder-data"></script><p>x</p></html>)";
constexpr char kElement[] = R"(<script type="application/json" id="bubble-finder-data">)";

// The bubble 1, 2, 3 (seed 1): 4 beside it and 5 beyond 4; a one-way exit
// to 6 and a one-way entry from 7.
class HtmlFormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(buildSmallBubbleMap(map_));
    view_.bubbles = {{1, 1, {1, 2, 3}, {1, 2}}};
    view_.total = 1;
    view_.settings.totalSectors = 10;
    view_.outcome.seeds = 10;
    view_.outcome.lastSeed = 10;
  }

  // The data the page got, between its element and the element's end.
  std::string dataOf(const std::string& html) {
    const size_t begin = html.find(kElement) + std::string(kElement).size();
    return html.substr(begin, html.find("</script>", begin) - begin);
  }

  SectorMap map_;
  ResultView view_;
};

TEST_F(HtmlFormatTest, PutsTheResultAndTheMapAroundItsBubblesIntoThePage) {
  const std::string html = formatHtml(view_, map_, kPage);
  const std::string data = dataOf(html);
  EXPECT_EQ(html, std::string(kPage).insert(std::string(kPage).find("</script>"), data));
  EXPECT_EQ(data.rfind(R"({"result":{)", 0), 0u) << data;
  EXPECT_NE(
      data.find(
          R"("bubbles": [)"
          "\n"
          R"(    {"number":1,"interior":1,"entranceCount":2,"seed":1,"entrances":[1,2],"sectors":[1,2,3]})"),
      std::string::npos)
      << data;
  // Every warp between the bubble's sectors and those beside it, by source
  // in order of first sight; 5, beyond 4, is left out.
  EXPECT_NE(data.find(R"(,"map":{"sectors":10,"warps":[1,2,1,4,2,1,2,3,3,2,3,1,3,6,4,1,7,2]}})"),
            std::string::npos)
      << data;
}

TEST_F(HtmlFormatTest, NothingInTheDataEndsItsElement) {
  view_.switches = {"-c</script><script>alert(1)</script>.bsf"};
  const std::string html = formatHtml(view_, map_, kPage);
  const std::string data = dataOf(html);
  EXPECT_EQ(data.find('<'), std::string::npos) << data;
  EXPECT_NE(data.find(R"(["-c\u003c/script>\u003cscript>alert(1)\u003c/script>.bsf"])"),
            std::string::npos)
      << data;
}

}  // namespace
}  // namespace bubblefinder::tools
