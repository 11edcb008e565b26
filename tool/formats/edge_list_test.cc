#include "formats/edge_list.h"

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entry/bubble_finder.h"
#include "sectors/host_import.h"
#include "testing/fake_console.h"

namespace bubblefinder::tools {
namespace {

EdgeListParse parse(const std::string& text) {
  std::istringstream in(text);
  return parseEdgeList(in);
}

// The outgoing warps of a sector after the library has read the records.
std::vector<uint16_t> libraryTargets(const EdgeList& edges, uint16_t sectors, uint16_t s) {
  testing::FakeConsole console;
  BubbleFinder finder(console);
  const std::string count = "-n" + std::to_string(sectors);
  const char* argv[] = {"test", "-u", count.c_str(), "-m2", "-x3"};
  const std::vector<unsigned char> records = edges.hostRecords(sectors);
  EXPECT_EQ(finder.run(5, argv, records.data()), " ");
  std::vector<uint16_t> targets;
  for (const WarpEntry& warp : finder.map().sector(s).outWarps()) targets.push_back(warp.sector);
  return targets;
}

TEST(EdgeListTest, ReadsPairsAroundCommentsAndBlanks) {
  const EdgeListParse result = parse(
      "# a small map\n"
      "\n"
      "1 2\n"
      "  2\t1   # back again\r\n"
      "1 65535\n"
      "1 2\n"  // repeated: the library keeps one copy as well
      "   \n");
  ASSERT_TRUE(result.problems.empty());
  EXPECT_EQ(result.edges.warpCount(), 3u);
  EXPECT_EQ(result.edges.largestSector(), 65535);
  EXPECT_EQ(libraryTargets(result.edges, 65535, 1), (std::vector<uint16_t>{2, 65535}));
  EXPECT_EQ(libraryTargets(result.edges, 65535, 2), (std::vector<uint16_t>{1}));
}

TEST(EdgeListTest, RecordsLeaveOutSectorsBeyondTheirCount) {
  const EdgeListParse result = parse("3 1\n3 9\n9 3\n");
  ASSERT_TRUE(result.problems.empty());
  // Sector 9 has no record of its own in 8 records; the library skips the
  // warp 3 -> 9 itself, as it names no sector of the map.
  EXPECT_EQ(libraryTargets(result.edges, 8, 3), (std::vector<uint16_t>{1}));
  EXPECT_EQ(result.edges.hostRecords(8).size(), 8u * 108u);
}

TEST(EdgeListTest, SixTargetsAreKeptAndTheRestCountedOncePerSector) {
  const EdgeListParse result = parse(
      "5 1\n5 2\n5 3\n5 4\n5 6\n5 7\n5 7\n5 8\n5 9\n5 8\n3 1\n3 2\n3 4\n3 5\n3 6\n"
      "3 7\n3 8\n");
  // Each such sector is one problem, at the line of its seventh target.
  ASSERT_EQ(result.problems.size(), 2u);
  EXPECT_EQ(result.problems[0].line, 8u);
  EXPECT_EQ(result.problems[0].problem,
            "sector 5 has 8 distinct outgoing warps; a sector has at most 6");
  EXPECT_EQ(result.problems[1].line, 17u);
  EXPECT_EQ(result.problems[1].problem,
            "sector 3 has 7 distinct outgoing warps; a sector has at most 6");
  std::istringstream again("5 1\n5 2\n5 3\n5 4\n5 6\n5 7\n5 8\n");
  EdgeList edges;
  EXPECT_TRUE(readEdgeList(again, false, edges).empty()) << "the tool decides on its own";
  EXPECT_EQ(libraryTargets(result.edges, 9, 5), (std::vector<uint16_t>{1, 2, 3, 4, 6, 7}));
  // 5 was given 8 distinct targets (8 twice), 3 was given 7.
  EXPECT_EQ(result.edges.crowdedSectors(), (std::vector<SectorCount>{{3, 7}, {5, 8}}));
  EXPECT_EQ(result.edges.extraWarps(), 3u);
}

TEST(EdgeListTest, NetworkxLinesAndTwoWayLists) {
  std::istringstream in("1 2 {}\n2 3 {'weight': 3, 'name': 'a b'}\n");
  EdgeList edges;
  EXPECT_TRUE(readEdgeList(in, true, edges).empty());
  EXPECT_EQ(edges.warpCount(), 4u);
  EXPECT_TRUE(edges.anyWarpBack());
  EXPECT_EQ(libraryTargets(edges, 3, 2), (std::vector<uint16_t>{1, 3}));
  // One way only, no warp has its twin.
  EXPECT_FALSE(parse("1 2\n2 3\n3 1\n").edges.anyWarpBack());
  EXPECT_TRUE(parse("1 2\n2 3\n2 1\n").edges.anyWarpBack());
}

TEST(EdgeListTest, EveryBadLineIsReportedWithItsNumber) {
  struct Case {
    std::string line;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"7", "expected two sector numbers \"from to\", found 1 word"},
      {"1 2 3", "expected two sector numbers \"from to\", found 3 words"},
      {"0 5", "sector 0 is outside 1 to 65535"},
      {"5 65536", "sector 65536 is outside 1 to 65535"},
      {"5 99999999999999999999999", "sector 99999999999999999999999 is outside 1 to 65535"},
      {"-1 2", "\"-1\" is not a sector number"},
      {"+1 2", "\"+1\" is not a sector number"},
      {"1 2x", "\"2x\" is not a sector number"},
      {"1,2", "expected two sector numbers \"from to\", found 1 word"},
  };
  std::string text = "10 11\n";
  for (const Case& c : cases) text += c.line + "\n";
  const EdgeListParse result = parse(text);
  ASSERT_EQ(result.problems.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].line);
    EXPECT_EQ(result.problems[i].line, i + 2);
    EXPECT_EQ(result.problems[i].problem, cases[i].problem);
  }
  EXPECT_EQ(result.edges.warpCount(), 1u);
}

// The list is read in blocks of 64 KiB: lines that run across a block's end
// are read whole and numbered as any other, and so is a last line without
// its line end.
TEST(EdgeListTest, LinesAcrossTheReadersBlocksAreReadWhole) {
  std::string text =
      "\xEF\xBB\xBF"
      "1 2\r\n";
  size_t lines = 1;
  std::vector<size_t> bad;
  for (uint32_t i = 0; text.size() < 300000; ++i) {
    const uint32_t from = i % 60000 + 1;
    if (i % 997 == 0) {
      text += std::string(i % 37, ' ') + std::to_string(from) + " oops # " +
              std::string(i % 23, 'x') + "\n";
      bad.push_back(++lines);
      continue;
    }
    text += std::string(i % 5, '\t') + std::to_string(from) + "  " +
            std::to_string((i * 7) % 60000 + 1) + (i % 3 == 0 ? " # c\n" : "\n");
    ++lines;
  }
  text += "65535 1";
  ++lines;
  std::istringstream in(text);
  EdgeList edges;
  const std::vector<EdgeListProblem> problems = readEdgeList(in, false, edges);
  ASSERT_EQ(problems.size(), bad.size());
  for (size_t i = 0; i < bad.size(); ++i) {
    EXPECT_EQ(problems[i].line, bad[i]);
    EXPECT_EQ(problems[i].problem, "\"oops\" is not a sector number");
  }
  EXPECT_EQ(edges.warpCount(), lines - bad.size());
  EXPECT_EQ(edges.largestSector(), 65535);
  EXPECT_EQ(libraryTargets(edges, 65535, 65535), std::vector<uint16_t>{1});
}

// The map made from the edges straight away is the one the library makes of
// their host records, after another source has put warps in it already:
// lists in the same order, sectors all explored, the same failure when a
// sector ends up with more than six warps. Seeded.
TEST(EdgeListTest, TheEdgesGiveTheMapOfTheirHostRecords) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> any(1, 120), few(0, 9);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    EdgeList edges;
    for (int k = 0; k < 600; ++k) {
      edges.addWarp(static_cast<uint16_t>(any(random)), static_cast<uint16_t>(any(random)));
    }
    const auto sectors = static_cast<uint16_t>(100 + round);
    SectorMap direct, imported;
    ASSERT_TRUE(direct.resize(sectors));
    ASSERT_TRUE(imported.resize(sectors));
    for (int k = few(random); k > 0; --k) {
      const auto from = static_cast<uint16_t>(any(random) % sectors + 1);
      const auto to = static_cast<uint16_t>(any(random) % sectors + 1);
      ASSERT_EQ(direct.addWarp(from, to), imported.addWarp(from, to));
    }
    const std::vector<unsigned char> records = edges.hostRecords(EdgeList::kMaxSector);
    const Status made = edges.addTo(direct, sectors);
    const Status read = importHostSectors(imported, records.data(), sectors);
    ASSERT_EQ(made.ok(), read.ok());
    if (!made.ok()) {
      EXPECT_EQ(made.message(), read.message());
    }
    for (uint16_t s = 1; s <= sectors; ++s) {
      ASSERT_EQ(direct.sector(s).explored, imported.sector(s).explored) << s;
      for (const bool out : {true, false}) {
        const auto listOf = [out, s](const SectorMap& map) {
          std::vector<uint16_t> sectorsListed;
          for (const WarpEntry& e : out ? map.sector(s).outWarps() : map.inWarps(s)) {
            sectorsListed.push_back(e.sector);
          }
          return sectorsListed;
        };
        ASSERT_EQ(listOf(direct), listOf(imported)) << s << (out ? " out" : " in");
      }
    }
  }
}

TEST(EdgeListTest, AnEmptyListHasNoLargestSector) {
  const EdgeListParse result = parse("# nothing yet\n");
  EXPECT_TRUE(result.problems.empty());
  EXPECT_EQ(result.edges.largestSector(), 0);
}

}  // namespace
}  // namespace bubblefinder::tools
