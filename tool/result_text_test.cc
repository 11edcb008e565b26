/*
 * Feeds parseResultText() well-formed result texts and compares the bubbles field by field, then
 * malformed ones that must give nothing at all.
 */
#include "result_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace bubblefinder::tools {
namespace {

// What one parsed bubble should hold. The entrances are not in the text as such: entranceCount()
// takes the interior size from the number of sectors.
struct Shape {
  size_t interior;
  size_t entrances;
  std::vector<uint16_t> sectors;
};

TEST(ResultTextTest, ReadsBothShapesOfBubbleText) {
  struct Case {
    std::string text;
    std::vector<Shape> bubbles;
  };
  const std::vector<Case> cases = {
      {" ", {}},
      {" 3:120:120:121:122:130;", {{3, 1, {120, 121, 122, 130}}}},
      {" 3:7:8:9:12:15;", {{3, 2, {7, 8, 9, 12, 15}}}},
      // Both have N + 2 numbers behind N = 2: the repeated seed alone says
      // which is the bubble with one entrance.
      {" 2:7:7:8:9;", {{2, 1, {7, 8, 9}}}},
      {" 2:7:8:9:12;", {{2, 2, {7, 8, 9, 12}}}},
      {" 2:4:5:6:7:8;", {{2, 3, {4, 5, 6, 7, 8}}}},
      {" 0;", {{0, 0, {}}}},
      {" 3:120:120:121:122:130;3:7:8:9:12:15;",
       {{3, 1, {120, 121, 122, 130}}, {3, 2, {7, 8, 9, 12, 15}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<std::vector<FoundBubble>> bubbles = parseResultText(c.text);
    ASSERT_TRUE(bubbles.has_value());
    // Fatal on a mismatch, because the loop below indexes the parsed bubbles by the expected
    // count.
    ASSERT_EQ(bubbles->size(), c.bubbles.size());
    for (size_t i = 0; i < c.bubbles.size(); ++i) {
      EXPECT_EQ((*bubbles)[i].number, i + 1);
      EXPECT_EQ((*bubbles)[i].interior, c.bubbles[i].interior);
      EXPECT_EQ((*bubbles)[i].entranceCount(), c.bubbles[i].entrances);
      EXPECT_EQ((*bubbles)[i].sectors, c.bubbles[i].sectors);
    }
  }
}

TEST(ResultTextTest, RejectsTextOfAnyOtherShape) {
  // Among the reasons: no leading blank, no closing ";", an empty number, three sectors for an
  // interior of five, sector 0, and 70000, which is over the 16-bit limit. In " 1:1:1:2; " the
  // bubble is good, but the blank behind it starts another that has no ";".
  for (const char* text : {"", "ERROR: Help Shown", "3:1:1:2:3:4;", " 3:1:1:2:3:4", " 3:1::2:3;",
                           " 5:1:2:3;", " 1:1:0:2;", " 1:1:70000:2;", " 1:1:1:2; ", " x;"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parseResultText(text).has_value());
  }
}

}  // namespace
}  // namespace bubblefinder::tools
