#include "interface/program_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/messages.h"
#include "platform/console.h"
#include "sectors/host_import.h"

namespace bubblefinder {
namespace {

// Every message that can end a run gives back the code it was made from,
// whatever its parameter holds.
TEST(ProgramRunTest, EveryMessageGivesItsCode) {
  for (const OptionCode code :
       {kHelpShown, kInvalidMinSectors, kInvalidMaxSectors, kBadSectorDataFilename,
        kInvalidSectorCount, kInvalidParameter, kInvalidMaxEntrances, kInvalidEntranceMultiplier,
        kPlotDataUnopenable, kDuplicateOption, kInvalidMaxBubbles}) {
    EXPECT_EQ(codeOfMessage(OptionError("-x: 12 (a)", code)), static_cast<ErrorCode>(code));
  }
  for (const BadSectorCode code : {kExceedsSectorCount, kNotValidInteger, kMalformedPlotData}) {
    EXPECT_EQ(codeOfMessage(BadSectorError(code, 777)), static_cast<ErrorCode>(code));
  }
  for (const FileCode code :
       {kErrorReadingSectorFile, kErrorWritingBinaryFile, kBinaryFileNotValid, kTooManyWarps}) {
    EXPECT_EQ(codeOfMessage(FileError(code)), static_cast<ErrorCode>(code));
  }
  EXPECT_EQ(codeOfMessage(FileError(kTooManyWarps) + ": sector 4 has 7"), ErrorCode::kTooManyWarps);
  EXPECT_EQ(codeOfMessage(OutOfMemory()), ErrorCode::kOutOfMemory);
}

// A run that makes no text and no interiors finds the same bubbles as one
// that does, on one thread and on several, and its bubbles give the text.
TEST(ProgramRunTest, ARunWithoutItsTextOrInteriorsFindsTheSameBubbles) {
  const std::vector<std::string> switches = {"-e3", "-c" SAMPLE_MAP};
  for (const unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(threads);
    SilentConsole console;
    BubbleFinder finder(console);
    const auto sources = [] {
      BubbleFinder::Sources noRecords;
      noRecords.loadLast = [](SectorMap& map, uint16_t totalSectors) {
        return importHostSectors(map, nullptr, totalSectors);
      };
      return noRecords;
    };
    const Expected<Result> withText = runSwitches(finder, switches, sources(), threads, Control{});
    const Expected<Result> without = runSwitches(finder, switches, sources(), threads, Control{},
                                                 {.text = false, .interiors = false});
    ASSERT_TRUE(withText.ok() && without.ok());
    EXPECT_GT(withText.value().text.size(), 1u);
    EXPECT_TRUE(without.value().text.empty());
    // The text made again from the bubbles alone.
    std::string pieces = " ";
    for (const FoundBubble& bubble : without.value().bubbles) appendResultText(pieces, bubble);
    EXPECT_EQ(pieces, withText.value().text);
    ASSERT_EQ(without.value().bubbles.size(), withText.value().bubbles.size());
    ASSERT_FALSE(without.value().bubbles.empty());
    for (size_t i = 0; i < without.value().bubbles.size(); ++i) {
      const FoundBubble& full = withText.value().bubbles[i];
      const FoundBubble& bare = without.value().bubbles[i];
      EXPECT_EQ(bare.seed, full.seed);
      EXPECT_EQ(bare.sectors, full.sectors);
      EXPECT_EQ(bare.entrances, full.entrances);
      EXPECT_EQ(bare.oneWayEntry, full.oneWayEntry);
      EXPECT_TRUE(bare.interior.empty());
      // The interior is what is not an entrance, as the tool counts it.
      EXPECT_EQ(full.interior.size(), full.sectors.size() - full.entrances.size());
    }
  }
}

}  // namespace
}  // namespace bubblefinder
