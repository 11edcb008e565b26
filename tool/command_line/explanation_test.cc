/*
 * Pins the exact text that explainFailure returns for a library message, given the switches, the
 * settings after the run and what the tool added itself. The cases for the bubble check and for
 * unknown arguments work on plain values put together by runOf. The cases for files need real
 * paths, since the reason comes from opening the file or reading its header, so their fixture
 * gives them a folder on disk. An empty result is a valid answer and means that the message needs
 * no addition.
 */
#include "command_line/explanation.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "sectors/sector_file_format.h"

namespace bubblefinder::tools {
namespace {

namespace fs = std::filesystem;

// Leaves addedMaxSectors empty, so no case here covers an "-x" that the tool added. A non-empty
// `added` has to be among the switches too, as in a real run where the library receives it.
FailedRun runOf(std::vector<std::string> switches, SearchSettings settings,
                std::string added = {}) {
  return FailedRun{std::move(switches), std::move(added), settings, {}};
}

TEST(ExplanationTest, TheBubbleCheckNamesTheSettingsItComparedAndWhereTheyCameFrom) {
  // Only totalSectors is set, so maxSectors keeps its default of 50, which is above 8. "-n8" is
  // passed both as a switch and as the added one; that match is what credits it to the tool and
  // not to the user.
  SearchSettings eight;
  eight.totalSectors = 8;
  EXPECT_EQ(explainFailure("ERROR: Invalid maximum number of sectors: 50",
                           runOf({"-m3", "-n8"}, eight, "-n8")),
            "the bubble check needs -x to be at most the number of sectors: -x is 50 (the "
            "default) and -n is 8 (-n8, which this tool added for the largest sector of the edge "
            "list)");

  // With -m and -x both 6 the difference is 0, so even the default of one entrance is too many.
  // The message names only the 1, a value that was never typed.
  SearchSettings equal;
  equal.minSectors = 6;
  equal.maxSectors = 6;
  EXPECT_EQ(
      explainFailure("ERROR: Invalid maximum number of entrances: 1", runOf({"-m6", "-x6"}, equal)),
      "the bubble check needs -e to be at most -x minus -m: -e is 1 (the default), -x is 6 "
      "(given as -x6) and -m is 6 (given as -m6), which leave 0");

  SearchSettings one;
  one.minSectors = 1;
  EXPECT_EQ(explainFailure("ERROR: Invalid minimum number of sectors: 1", runOf({"-m1"}, one)),
            "the bubble check needs -m to be at least 2: -m is 1 (given as -m1)");

  // 200 breaks the upper bound here, not the lower bound of 2 as in the case before. No -n is
  // among the switches, so the 150 is put down to the header of the -c file.
  SearchSettings header;
  header.minSectors = 200;
  header.totalSectors = 150;
  EXPECT_EQ(explainFailure("ERROR: Invalid minimum number of sectors: 200",
                           runOf({"-m200", "-x300", "-cmap.bsf"}, header)),
            "the bubble check needs -m to be at most the number of sectors: -m is 200 (given as "
            "-m200) and -n is 150 (set by the header of -cmap.bsf)");
}

TEST(ExplanationTest, AValueAsTypedNeedsNoExplanation) {
  // The 0 in the message is just what "-x0" says, so there is no hidden value to explain. The
  // repeated switch below is likewise named in full by its message.
  SearchSettings zero;
  zero.maxSectors = 0;
  EXPECT_EQ(explainFailure("ERROR: Invalid maximum number of sectors: 0", runOf({"-x0"}, zero)),
            "");
  EXPECT_EQ(explainFailure("ERROR: Duplicate option: -m7", runOf({"-m6", "-m7"}, {})), "");
}

TEST(ExplanationTest, UnknownArgumentsGetTheHintForFileNames) {
  // The message carries only the first two characters, "ma"; the explanation finds the whole
  // argument "map.bsf" among the switches. The same goes for "-q" and "-q5", but an argument that
  // starts like a switch gets no hint about file names.
  EXPECT_EQ(explainFailure("ERROR: Invalid parameter: ma", runOf({"-m6", "map.bsf"}, {})),
            "\"map.bsf\" is neither a switch of the library nor an option of this tool; a file "
            "name goes right behind its switch, as in -cmap.bsf");
  EXPECT_EQ(explainFailure("ERROR: Invalid parameter: -q", runOf({"-q5"}, {})),
            "-q5 is no switch of the library (see --help)");
}

class FileExplanationTest : public ::testing::Test {
 protected:
  // The process id in the name keeps test programs that run at the same time out of each other's
  // folder, which TearDown deletes with all it holds.
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("explanation-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(FileExplanationTest, FilesThatCannotBeOpenedGetTheSystemsReason) {
  // Never created, so opening it fails. The message for plot data names no file at all; the path
  // in the explanation can come only from the -w switch.
  const std::string missing = (dir_ / "none.txt").string();
  EXPECT_EQ(explainFailure("ERROR: Unknown Bubble Finder Error", runOf({"-w" + missing}, {})),
            "the plot data file of -w" + missing + " cannot be opened: No such file or directory");
  // The folder does exist, so "No such file" would mislead; it needs a reason of its own.
  EXPECT_EQ(explainFailure("ERROR: Unknown Bubble Finder Error", runOf({"-w" + dir_.string()}, {})),
            "the plot data file of -w" + dir_.string() + " cannot be opened: it is a folder");
  EXPECT_EQ(
      explainFailure("ERROR: Bad sector data filename: " + missing, runOf({"-c" + missing}, {})),
      "the sector data file of -c" + missing + " cannot be opened: No such file or directory");
  // "/c" and a path that lost its first letter to the switch.
  EXPECT_EQ(
      explainFailure("ERROR: Bad sector data filename: ode/map.bsf", runOf({"/code/map.bsf"}, {})),
      "the sector data file of /code/map.bsf cannot be opened: No such file or directory; if "
      "/code/map.bsf is a path, write -c/code/map.bsf");
}

TEST_F(FileExplanationTest, AnInvalidSectorFileSaysWhatIsWrongWithItsHeader) {
  // Each case gets past the checks of the ones before it. Sixteen times "x" is long enough but
  // begins wrongly; the third has the right first bytes and 1000 sectors (E8 03, low byte first)
  // but version 13; the last has version 14 but 63 00, which is 99 sectors. The explicit length of
  // 16 is needed because a plain literal would end at its first zero byte.
  struct Case {
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"short", "it holds 5 bytes, fewer than the 16 of a header"},
      {std::string(16, 'x'),
       "it does not begin with the bytes 12 34 DE AD FA CE 43 21 of a binary sector file"},
      {std::string("\x12\x34\xDE\xAD\xFA\xCE\x43\x21\0\0\0\0\0\x0D\xE8\x03", 16),
       "its version is 13, below 14"},
      {std::string("\x12\x34\xDE\xAD\xFA\xCE\x43\x21\0\0\0\0\0\x0E\x63\x00", 16),
       "its header gives 99 sectors, fewer than the 100 of a valid file"},
  };
  const std::string path = (dir_ / "map.bsf").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before explainFailure reads them. Opening it also empties the file left by the case before.
    std::ofstream(path, std::ios::binary) << c.bytes;
    EXPECT_EQ(explainFailure("ERROR: Specified binary file is not valid", runOf({"-c" + path}, {})),
              "the file of -c" + path + " is not valid: " + c.problem);
  }
}

// Both headers are valid taken alone, 100 being the smallest count allowed, so what remains to
// explain is that 100 and 200 differ.
TEST_F(FileExplanationTest, StoreAndSectorFileOfDifferentSizes) {
  const std::string store = (dir_ / "store.bsf").string();
  const std::string other = (dir_ / "other.bsf").string();
  for (const auto& [path, count] : {std::pair{store, 100}, std::pair{other, 200}}) {
    // The files hold a header and no sector records, which is enough for comparing the counts.
    const BinaryHeader header = encodeBinaryHeader(static_cast<uint16_t>(count));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(header.data()),
               static_cast<std::streamsize>(header.size()));
  }
  SearchSettings settings;
  settings.totalSectors = 100;
  EXPECT_EQ(explainFailure("ERROR: Specified binary file is not valid",
                           runOf({"-b" + store, "-c" + other}, settings)),
            "the files of -b and -c must hold the same number of sectors; the -b file holds 100");
}

}  // namespace
}  // namespace bubblefinder::tools
