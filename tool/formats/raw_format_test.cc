#include "formats/raw_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bubblefinder/finder.h"
#include "entry/bubble_finder.h"
#include "interface/program_run.h"
#include "platform/console.h"
#include "sectors/host_import.h"

namespace bubblefinder::tools {
namespace {

// The raw format is the call's own text and a line end; a result with no
// bubbles is a space alone.
TEST(RawFormatTest, WritesTheCallsTextFromItsBubbles) {
  SilentConsole console;
  BubbleFinder finder(console);
  BubbleFinder::Sources sources;
  sources.loadLast = [](SectorMap& map, uint16_t totalSectors) {
    return importHostSectors(map, nullptr, totalSectors);
  };
  const Expected<Result> run =
      runSwitches(finder, {"-e3", "-c" SAMPLE_MAP}, std::move(sources), 1, Control{});
  ASSERT_TRUE(run.ok());
  ASSERT_FALSE(run.value().bubbles.empty());
  std::string written;
  EXPECT_TRUE(writeRaw(run.value().bubbles, 1, appendingTo(written)));
  EXPECT_EQ(written, run.value().text + "\n");
  std::string none;
  EXPECT_TRUE(writeRaw({}, 2, appendingTo(none)));
  EXPECT_EQ(none, " \n");
}

// Made on several threads, the runs of bubbles keep their order.
TEST(RawFormatTest, KeepsTheOrderOfTheBubblesOnSeveralThreads) {
  std::vector<bubblefinder::FoundBubble> bubbles(5 * kItemsPerRun / 2);
  std::string expected = " ";
  for (size_t i = 0; i < bubbles.size(); ++i) {
    const auto seed = static_cast<uint16_t>(i + 1);
    bubbles[i].seed = seed;
    bubbles[i].sectors = {seed, static_cast<uint16_t>(seed + 1)};
    bubbles[i].entrances = {seed};
    expected += "1:" + std::to_string(seed) + ":" + std::to_string(seed) + ":" +
                std::to_string(seed + 1) + ";";
  }
  for (const unsigned threads : {1u, 3u}) {
    std::string written;
    EXPECT_TRUE(writeRaw(bubbles, threads, appendingTo(written)));
    EXPECT_EQ(written, expected + "\n");
  }
}

}  // namespace
}  // namespace bubblefinder::tools
