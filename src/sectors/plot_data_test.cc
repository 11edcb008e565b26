/*
 * Feeds plot data text to readPlotData() and compares the warps in the map, the console output and
 * the error message with what is expected. One test looks closely at the explored flags, a table
 * of cases covers the course rules and the errors, and the last test splits single lines without a
 * map. The fixture's map and console serve the whole table, so both have to be reset between
 * cases.
 */
#include "sectors/plot_data.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/fake_console.h"
#include "testing/sector_files.h"

namespace bubblefinder {
namespace {

using testing::FakeConsole;
using Warps = std::vector<std::pair<uint16_t, uint16_t>>;

// What the course display shows for one course.
std::string display(const char* origin, const char* destination) {
  // The 14 backspaces step back over one earlier display: two numbers of width 5 and the 4
  // characters of the arrow with its spaces. Callers pass the numbers already padded.
  return std::string(14, '\b') + origin + " -> " + destination;
}

// Every warp of the map, by source sector and then in list order.
Warps warpsOf(const SectorMap& map) {
  Warps warps;
  // The counter is wider than a sector number, because one case has 65535 sectors, where a 16-bit
  // counter would wrap to 0 and never pass the end.
  for (uint32_t s = 1; s <= map.count(); ++s) {
    const auto from = static_cast<uint16_t>(s);
    for (const WarpEntry& warp : map.sector(from).outWarps()) warps.emplace_back(from, warp.sector);
  }
  return warps;
}

// Reads plot data text into a fresh map of `n` sectors.
class PlotDataTest : public ::testing::Test {
 protected:
  std::string read(const std::string& text, uint16_t n = 1000) {
    // resize() writes every record afresh, so nothing of an earlier call remains. ASSERT_TRUE
    // can't be used here: it returns without a value, and this function returns a string.
    EXPECT_TRUE(map.resize(n));
    FileHandle stream = testing::streamOf(text);
    const Status status = readPlotData(map, stream.get(), n, console);
    return status.ok() ? "" : status.message();
  }

  SectorMap map;
  FakeConsole console;
};

TEST_F(PlotDataTest, ACourseBecomesWarpsAndExploredFlags) {
  // The map is sized by hand instead of through read(), whose resize() would wipe the flags set
  // below before the reader saw them.
  ASSERT_TRUE(map.resize(1000));
  // The reader writes only 0 or 1 as a flag, so a 7 that survives shows that sector 1 was left
  // alone.
  map.sector(1).explored = 7;
  // Starts at 1, so that the 0 expected later can come only from the parentheses around the 3.
  map.sector(3).explored = 1;
  FileHandle stream = testing::streamOf("FM 1\nTO 5\n1 > 2 > (3)\n4 > 5\n");
  ASSERT_TRUE(readPlotData(map, stream.get(), 1000, console).ok());
  // The warp from 3 to 4 joins the last token of one line to the first of the next: the previous
  // sector carries over the line end.
  EXPECT_EQ(warpsOf(map), (Warps{{1, 2}, {2, 3}, {3, 4}, {4, 5}}));
  EXPECT_EQ(map.sector(1).explored, 7);  // the origin marks nothing
  EXPECT_EQ(map.sector(2).explored, 1);
  EXPECT_EQ(map.sector(3).explored, 0);
  EXPECT_EQ(map.sector(4).explored, 1);
  EXPECT_EQ(map.sector(5).explored, 1);
  EXPECT_EQ(map.inWarps(2).size(), 1u);
  EXPECT_EQ(console.output, "\b\b\b\b\b\b\b\b\b\b\b\b\b\b    1 ->     5");
}

// One course text with its expected results. The warps are listed by source sector, not in the
// order travelled: the course 1, 2, 3, 1, 4 gives {1,2}, {1,4}, {2,3}, {3,1}. In a failing case
// they are the warps added before the bad token, which the reader does not take back.
struct PlotCase {
  const char* name;
  std::string text;
  Warps warps;
  std::string console;
  std::string message = "";
  // The map's size and so the highest sector accepted. The token -3 becomes 65533 in 16 bits,
  // which passes with 65535 sectors but is refused with 1000.
  uint16_t sectors = 1000;
};

// Cases that fail inside the course expect this text too, because the reader shows origin and
// destination before it reads the first sector.
const std::string kCourse15 = display("    1", "    5");

// Line of exactly 254 characters: "FM 1" and 250 spaces.
const std::string kFullFmLine = "FM 1" + std::string(250, ' ');
// "1", 251 spaces and "23" fill the 254 characters of one line; the "4"
// behind them is read as the next line.
const std::string kSplitCourseLine = "1" + std::string(251, ' ') + "234";

// The strings above are built at run time in the order of their definitions, so they must stay
// ahead of this table, which copies them.
const PlotCase kCases[] = {
    {"a line that reaches the destination is taken to its end",
     "FM 1\nTO 5\n1 > 2 > 5 > 6\n3 > 4\n",
     {{1, 2}, {2, 5}, {5, 6}},
     kCourse15},
    {"*** ends a course and the next FM starts one",
     "FM 1\nTO 5\n1 > 2\n*** 7 8\nFM 3\nTO 4\n3 > 4\n",
     {{1, 2}, {3, 4}},
     kCourse15 + display("    3", "    4")},
    {"a line after FM that is not TO ends reading",
     "FM 1\nTO 2\n1 2\nFM 3\n\nTO 7\n3 7\n",
     {{1, 2}},
     display("    1", "    2")},
    {"FM and TO on one line", "FM 1 TO 5\n1 > 5\n", {}, ""},
    {"origin equal to destination runs until it comes back",
     "FM 1\nTO 1\n1 > 2\n3 > 1 > 4\n2 > 9\n",
     {{1, 2}, {1, 4}, {2, 3}, {3, 1}},
     display("    1", "    1")},
    {"a file that ends mid-course keeps its warps, last line unterminated",
     "FM 1\nTO 9\n1 > 2\n3",
     {{1, 2}, {2, 3}},
     display("    1", "    9")},
    {"blank lines inside a course are skipped",
     "FM 1\nTO 5\n\n  >  \n1 > 5\n",
     {{1, 5}},
     kCourse15},
    {"no FM line: nothing loaded, nothing shown", "fm 1\nTO 2\n1 2\n1 > 3\n", {}, ""},
    {"leading separators yield no token", "> >FM 1\n TO 5\n>1>5>\n", {{1, 5}}, kCourse15},
    {"CRLF line ends",
     "FM 1\r\nTO 5\r\n1 > 2\r\n***\r\nFM 3\r\nTO 5\r\n3 > 5\r\n",
     {{1, 2}, {3, 5}},
     kCourse15 + display("    3", "    5")},
    {"12abc is sector 12", "FM 1\nTO 12\n1 > 12abc\n", {{1, 12}}, display("    1", "   12")},
    {"-3 is 65533", "FM 1\nTO 9\n1 > -3\n", {{1, 65533}}, display("    1", "    9"), "", 65535},
    {"tokens of 31 characters are read, parentheses included",
     "FM 1\nTO 3\n1 > " + std::string(30, '0') + "2 > (" + std::string(28, '0') + "3)\n",
     {{1, 2}, {2, 3}},
     display("    1", "    3")},
    {"a line of 254 characters owns its newline",
     kFullFmLine + "\nTO 2\n1 2\n",
     {{1, 2}},
     display("    1", "    2")},
    {"a line of 254 characters owns its CRLF",
     kFullFmLine + "\r\nTO 2\r\n1 2\r\n",
     {{1, 2}},
     display("    1", "    2")},
    // The CR behind 254 characters is no line end of its own: it begins the
    // next line, which then reads as "\r5" and so as sector 5.
    {"a carriage return beyond 254 characters is kept for the next line",
     "FM 1\nTO 5\n1" + std::string(251, ' ') + "23\r5\n",
     {{1, 23}, {23, 5}},
     kCourse15},
    {"the rest of a line beyond 254 characters is the next line",
     "FM 1\nTO 4\n" + kSplitCourseLine + "\n",
     {{1, 23}, {23, 4}},
     display("    1", "    4")},

    {"(1) as the first sector",
     "FM 1\nTO 5\n(1) > 5\n",
     {},
     kCourse15,
     "ERROR: Not a valid integer"},
    {"first sector not the origin",
     "FM 1\nTO 5\n2 > 5\n",
     {},
     kCourse15,
     "ERROR: Malformed plot data"},
    {"an open parenthesis", "FM 1\nTO 5\n1 > (12\n", {}, kCourse15, "ERROR: Malformed plot data"},
    {"a parenthesis alone", "FM 1\nTO 5\n1 > (\n", {}, kCourse15, "ERROR: Malformed plot data"},
    {"empty parentheses", "FM 1\nTO 5\n1 > ()\n", {}, kCourse15, "ERROR: Not a valid integer"},
    {"*** within a line",
     "FM 1\nTO 5\n1 > 2 *** 5\n",
     {{1, 2}},
     kCourse15,
     "ERROR: Not a valid integer"},
    {"-3 with 1000 sectors",
     "FM 1\nTO 9\n1 > -3\n",
     {},
     display("    1", "    9"),
     "ERROR: Exceeds number of sectors (1000)"},
    {"1001 as the origin", "FM 1001\nTO 5\n", {}, "", "ERROR: Exceeds number of sectors (1000)"},
    {"1001 as the destination",
     "FM 1\nTO 1001\n",
     {},
     "",
     "ERROR: Exceeds number of sectors (1000)"},
    {"1001 as the first sector",
     "FM 1\nTO 5\n1001\n",
     {},
     kCourse15,
     "ERROR: Exceeds number of sectors (1000)"},
    {"1001 later in the course",
     "FM 1\nTO 5\n1 > 2\n(1001)\n",
     {{1, 2}},
     kCourse15,
     "ERROR: Exceeds number of sectors (1000)"},
    {"FM without its sector", "FM\nTO 5\n", {}, "", "ERROR: Malformed plot data"},
    {"TO without its sector", "FM 1\n>TO>\n", {}, "", "ERROR: Malformed plot data"},
    {"FM with sector 0", "FM 0\nTO 5\n", {}, "", "ERROR: Not a valid integer"},
    // "2" behind 31 zeros would read as sector 2 if the token were cut short.
    {"a sector token of 32 characters",
     "FM 1\nTO 3\n1 > " + std::string(31, '0') + "2\n",
     {},
     display("    1", "    3"),
     "ERROR: Malformed plot data"},
    {"a token of 32 characters in parentheses",
     "FM 1\nTO 3\n1 > (" + std::string(29, '0') + "2)\n",
     {},
     display("    1", "    3"),
     "ERROR: Malformed plot data"},
    // Sector 1 is left six times to 2..7 over 7 -> 1; the seventh, to 8, fails.
    {"seven next sectors of one sector",
     "FM 1\nTO 999\n1 2 1 3 1 4 1 5 1\n6 1 7 1 8\n",
     {{1, 2},
      {1, 3},
      {1, 4},
      {1, 5},
      {1, 6},
      {1, 7},
      {2, 1},
      {3, 1},
      {4, 1},
      {5, 1},
      {6, 1},
      {7, 1}},
     display("    1", "  999"),
     "ERROR: More than 6 warps for a given sector were found"},
};

TEST_F(PlotDataTest, CasesOfCourses) {
  for (const PlotCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // read() resets the map but not the console, so without this the output of earlier cases would
    // be compared as well.
    console.output.clear();
    // This call has to come first, since it fills the map and the console that the next two checks
    // look at.
    EXPECT_EQ(read(c.text, c.sectors), c.message);
    EXPECT_EQ(warpsOf(map), c.warps);
    EXPECT_EQ(console.output, c.console);
  }
}

TEST(SplitPlotLineTest, OnlySpacesAndGreaterThanSeparate) {
  // A tab does not separate and stays in its token, as do parentheses, which the course reader
  // interprets later. The tokens are views into the line; a literal outlives them, a temporary
  // string would not.
  EXPECT_EQ(splitPlotLine(" >1>>2 \t3>  (4) "),
            (std::vector<std::string_view>{"1", "2", "\t3", "(4)"}));
  // Within a course, a line without tokens is skipped like a blank one.
  EXPECT_TRUE(splitPlotLine(" > >").empty());
}

}  // namespace
}  // namespace bubblefinder
