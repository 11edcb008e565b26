/*
 * Pins the JSON text character by character, since spacing and key order are part of what is
 * compared. Most tests start from the same two-bubble result, change the outcome where needed, and
 * look for the part that should differ.
 */
#include "formats/json_format.h"

#include <gtest/gtest.h>

namespace bubblefinder::tools {
namespace {

ResultView twoBubbles() {
  ResultView view;
  view.settings.minSectors = 3;
  view.settings.maxEntrances = 2;
  view.settings.entranceMultiplier = 2.1f;
  view.settings.oneWayEntryMode = 1;
  view.switches = {"-m3", "-e2", "-z2.1", "-f"};
  // Number, interior, sectors, entrances: the interior is 4 - 1 = 3 for the first bubble and 5 - 2
  // = 3 for the second.
  view.bubbles = {{1, 3, {120, 121, 122, 130}, {120}}, {2, 3, {7, 8, 9, 12, 15}, {7, 15}}};
  view.total = 2;
  view.outcome.searched = true;
  view.outcome.seeds = 1000;
  view.outcome.lastSeed = 1000;
  return view;
}

// The expected text also holds settings that twoBubbles() leaves alone, such as maxSectors 50, so
// a changed default fails here too.
TEST(JsonFormatTest, BubblesWithTheSettingsAndSwitchesOfTheRun) {
  EXPECT_EQ(formatJson(twoBubbles()),
            "{\n"
            "  \"switches\": [\"-m3\",\"-e2\",\"-z2.1\",\"-f\"],\n"
            "  \"settings\": {\"minSectors\":3,\"maxSectors\":50,\"totalSectors\":1000,"
            "\"maxEntrances\":2,\"entranceMultiplier\":2.1,\"maxBubbles\":1024,"
            "\"singleNeighbourMode\":false,\"exploredOnly\":false,\"oneWayEntryMode\":true,"
            "\"preallocationMode\":false},\n"
            "  \"complete\": true,\n"
            "  \"seeds\": 1000,\n"
            "  \"total\": 2,\n"
            "  \"bubbles\": [\n"
            "    {\"number\":1,\"interior\":3,\"entranceCount\":1,\"seed\":120,\"entrances\":[120],"
            "\"sectors\":[120,121,122,130]},\n"
            "    {\"number\":2,\"interior\":3,\"entranceCount\":2,\"seed\":7,\"entrances\":[7,15],"
            "\"sectors\":[7,8,9,12,15]}\n"
            "  ]\n"
            "}\n");
}

TEST(JsonFormatTest, ASearchThatStoppedEarlySaysWhyAndWhere) {
  ResultView view = twoBubbles();
  view.outcome.stoppedBy = StopCause::kMaxBubbles;
  // The seed reached is told apart from the number of seeds, which stays 1000.
  view.outcome.lastSeed = 612;
  EXPECT_NE(formatJson(view).find("  \"complete\": false,\n  \"stoppedBy\": \"maxBubbles\",\n"
                                  "  \"lastSeed\": 612,\n  \"seeds\": 1000,\n"),
            std::string::npos);
  view.outcome.stoppedBy = StopCause::kKey;
  EXPECT_NE(formatJson(view).find("\"stoppedBy\": \"key\""), std::string::npos);
}

TEST(JsonFormatTest, NoBubblesIsAnEmptyArray) {
  EXPECT_TRUE(formatJson(ResultView{}).ends_with("\"bubbles\": []\n}\n"));
}

TEST(JsonFormatTest, SwitchesAreEscapedAndBadBytesReplaced) {
  ResultView view;
  view.switches = {"-cmy \"maps\"\\a.bsf", std::string("a\nb\tc\x01\x1f", 7), "-ccaf\xc3\xa9",
                   "-clatin\xe9"};
  EXPECT_NE(formatJson(view).find(R"(["-cmy \"maps\"\\a.bsf","a\nb\tc\u0001\u001f",)"
                                  "\"-ccaf\xc3\xa9\",\"-clatin\xef\xbf\xbd\"]"),
            std::string::npos)
      << formatJson(view);
}

}  // namespace
}  // namespace bubblefinder::tools
