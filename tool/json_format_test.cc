/*
 * Compares the output as exact text, so key order, spacing and line breaks are part of what is
 * checked, not just the JSON values.
 */
#include "json_format.h"

#include <gtest/gtest.h>

namespace bubblefinder::tools {
namespace {

TEST(JsonFormatTest, BubblesWithTheSettingsAndSwitchesOfTheRun) {
  // Fields not set here appear in the expected text with their defaults, such as maxSectors 50 and
  // maxBubbles 1024, so changing a default in SearchSettings breaks this test.
  SearchSettings settings;
  settings.minSectors = 3;
  settings.maxEntrances = 2;
  settings.entranceMultiplier = 2.5f;
  settings.oneWayEntryMode = 1;
  const std::vector<FoundBubble> bubbles = {{1, 3, {120, 121, 122, 130}},
                                             {2, 3, {7, 8, 9, 12, 15}}};
  EXPECT_EQ(formatJson(bubbles, settings, {"-m3", "-e2", "-z2.5", "-f"}),
            "{\n"
            "  \"switches\": [\"-m3\", \"-e2\", \"-z2.5\", \"-f\"],\n"
            "  \"settings\": {\"minSectors\": 3, \"maxSectors\": 50, \"totalSectors\": 1000, "
            "\"maxEntrances\": 2, \"entranceMultiplier\": 2.5, \"maxBubbles\": 1024, "
            "\"singleNeighbourMode\": false, \"exploredOnly\": false, \"oneWayEntryMode\": true, "
            "\"preallocationMode\": false},\n"
            "  \"bubbles\": [\n"
            "    {\"number\": 1, \"interior\": 3, \"entranceCount\": 1, \"seed\": 120, \"entrances\": [120], "
            "\"sectors\": [120, 121, 122, 130]},\n"
            "    {\"number\": 2, \"interior\": 3, \"entranceCount\": 2, \"seed\": 7, \"entrances\": null, "
            "\"sectors\": [7, 8, 9, 12, 15]}\n"
            "  ]\n"
            "}\n");
}

TEST(JsonFormatTest, NoBubblesIsAnEmptyArray) {
  // Only the end of the text is compared, which leaves this test independent of the settings.
  EXPECT_TRUE(formatJson({}, SearchSettings{}, {}).ends_with("\"bubbles\": []\n}\n"));
}

TEST(JsonFormatTest, StringsEscapeQuotesBackslashesAndControlCharacters) {
  EXPECT_EQ(jsonString("-cmy \"maps\"\\a.bsf"), R"("-cmy \"maps\"\\a.bsf")");
  // The explicit length of 7 counts each escape as one character.
  EXPECT_EQ(jsonString(std::string("a\nb\tc\x01\x1f", 7)), R"("a\nb\tc\u0001\u001f")");
  // The two bytes of the accented letter are above 0x7f and must pass through unchanged.
  EXPECT_EQ(jsonString("caf\xc3\xa9"), "\"caf\xc3\xa9\"");
}

}  // namespace
}  // namespace bubblefinder::tools
