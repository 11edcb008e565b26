/*
 * Checks generated maps in three ways: in memory, against limits and the expected shape of each
 * map kind; on disk, by reading them back with the library's readers; and in use, by running whole
 * bubble searches over them. A map is a vector whose index i holds sector i + 1, so warp target t
 * is found at t - 1. A warp counts as one-way when the first warpCount slots of its target lack
 * the source. Whole maps are compared as the bytes of toHostRecords(), the same form in which a
 * search receives its sectors.
 */
#include "generator/map_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "entry/bubble_finder.h"
#include "platform/files.h"
#include "sectors/binary_sector_file.h"
#include "sectors/host_import.h"
#include "sectors/sector_file_format.h"
#include "testing/fake_console.h"

namespace bubblefinder::tools {
namespace {

// A file that can't be opened reads as empty, so two missing files would compare equal; callers
// therefore assert that the write succeeded first.
std::vector<unsigned char> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The name is appended directly, which relies on TempDir() ending in a path separator.
std::string temporaryPath(const std::string& name) { return ::testing::TempDir() + name; }

TEST(MapGeneratorTest, SameOptionsGiveTheSameMapAndOtherSeedsAnother) {
  const MapGeneratorOptions options{.sectors = 1000, .seed = 7};
  const std::vector<unsigned char> first = toHostRecords(generateMap(options));
  // The map is generated a second time rather than copied, so state kept between calls would show
  // up as a difference.
  EXPECT_EQ(first, toHostRecords(generateMap(options)));
  EXPECT_NE(first, toHostRecords(generateMap({.sectors = 1000, .seed = 8})));

  const std::string a = temporaryPath("same_seed_a.bsf");
  const std::string b = temporaryPath("same_seed_b.bsf");
  ASSERT_TRUE(writeBinarySectorFile(a, generateMap(options)));
  ASSERT_TRUE(writeBinarySectorFile(b, generateMap(options)));
  EXPECT_EQ(fileBytes(a), fileBytes(b));
  std::remove(a.c_str());
  std::remove(b.c_str());
}

TEST(MapGeneratorTest, RejectsSectorCountsOutsideTheRange) {
  // 99 and 65536 lie one step outside the accepted range: the shape test below generates maps of
  // 100 and of 65535 sectors, the latter being the largest number a uint16_t can hold.
  EXPECT_THROW(generateMap({.sectors = 99}), std::invalid_argument);
  EXPECT_THROW(generateMap({.sectors = 65536}), std::invalid_argument);
}

// The map obeys the library's limits and looks like a universe: most sectors
// have two to four warps, most warps go both ways, few sectors lack data.
TEST(MapGeneratorTest, MapsKeepTheLimitsAndARealisticShape) {
  // Both ends of the accepted range and a size between them. The bounds below scale with the map's
  // size, so one set of checks serves all three.
  const MapGeneratorOptions cases[] = {{100, 1}, {1000, 3}, {65535, 1}};
  for (const MapGeneratorOptions& options : cases) {
    SCOPED_TRACE(options.sectors);
    const std::vector<GeneratedSector> map = generateMap(options);
    ASSERT_EQ(map.size(), options.sectors);
    size_t twoToFour = 0, withoutData = 0, warps = 0, oneWay = 0;
    for (size_t i = 0; i < map.size(); ++i) {
      const GeneratedSector& sector = map[i];
      const auto self = static_cast<uint16_t>(i + 1);
      ASSERT_LE(sector.warpCount, 6);
      std::set<uint16_t> targets;
      for (size_t k = 0; k < sector.warpCount; ++k) {
        const uint16_t target = sector.warps[k];
        ASSERT_GE(target, 1);
        ASSERT_LE(target, options.sectors);
        ASSERT_NE(target, self);
        // insert() reports false in its second member when the target was already there, which
        // makes a repeated warp fail here.
        ASSERT_TRUE(targets.insert(target).second) << "warp to " << target << " twice";
        // Must follow the range checks above: a target of 0 would wrap around in the unsigned
        // subtraction and index far past the map.
        const GeneratedSector& back = map[target - 1u];
        // Adds 1 when the search reaches the end of the target's used slots without meeting this
        // sector, that is, when no warp leads back.
        oneWay += std::find(back.warps.begin(), back.warps.begin() + back.warpCount, self) ==
                  back.warps.begin() + back.warpCount;
      }
      // Unused slots must be 0, which is no sector number since numbering starts at 1.
      for (size_t k = sector.warpCount; k < 6; ++k) ASSERT_EQ(sector.warps[k], 0);
      if (sector.explored == 0) {
        ASSERT_EQ(sector.warpCount, 0);
        ++withoutData;
      }
      twoToFour += sector.warpCount >= 2 && sector.warpCount <= 4;
      warps += sector.warpCount;
    }
    // Integer bounds: with 1000 sectors, more than 700 must have two to four warps, and between 1
    // and 49 may lack data. With 100 sectors the latter range shrinks to 1 to 4.
    EXPECT_GT(twoToFour, map.size() * 7 / 10);
    EXPECT_GE(withoutData, 1u);
    EXPECT_LT(withoutData, map.size() / 20);
    EXPECT_GT(oneWay, warps / 100);
    EXPECT_LT(oneWay, warps / 8);
  }
}

// A road network: every warp goes both ways and every sector has data; most
// sectors lie on chains of two warps, and most junctions have three or four
// roads.
TEST(MapGeneratorTest, RoadMapsAreTwoWayChainsBetweenJunctions) {
  for (const uint32_t sectors : {100u, 33000u}) {
    SCOPED_TRACE(sectors);
    const std::vector<GeneratedSector> map =
        generateMap({.sectors = sectors, .seed = 1, .kind = MapKind::roads});
    ASSERT_EQ(map.size(), sectors);
    // Histogram indexed by warp count, 0 to 6. The assertions on warpCount come before the
    // increment and keep the index inside the array.
    std::array<size_t, 7> withWarps{};
    for (size_t i = 0; i < map.size(); ++i) {
      const GeneratedSector& sector = map[i];
      const auto self = static_cast<uint16_t>(i + 1);
      ASSERT_EQ(sector.explored, 1);
      ASSERT_GE(sector.warpCount, 1);
      ASSERT_LE(sector.warpCount, 6);
      ++withWarps[sector.warpCount];
      for (size_t k = 0; k < sector.warpCount; ++k) {
        const uint16_t target = sector.warps[k];
        ASSERT_GE(target, 1);
        ASSERT_LE(target, sectors);
        ASSERT_NE(target, self);
        // Strictly ascending targets also rule out duplicates, so no set of seen targets is needed
        // as in the test above.
        if (k > 0) {
          ASSERT_LT(sector.warps[k - 1], target);
        }
        const GeneratedSector& back = map[target - 1u];
        ASSERT_NE(std::find(back.warps.begin(), back.warps.begin() + back.warpCount, self),
                  back.warps.begin() + back.warpCount)
            << "one-way warp from " << self << " to " << target;
      }
    }
    EXPECT_GT(withWarps[2], map.size() / 2);
    // A junction is a sector with three or more warps; nine tenths of them must have exactly three
    // or four.
    const size_t junctions = withWarps[3] + withWarps[4] + withWarps[5] + withWarps[6];
    EXPECT_GT(withWarps[3] + withWarps[4], junctions * 9 / 10);
    EXPECT_LT(withWarps[1], map.size() / 20);
  }
  // Size and seed are equal on both sides, so a difference can only come from the map kind.
  EXPECT_NE(toHostRecords(generateMap({.sectors = 1000, .seed = 1, .kind = MapKind::roads})),
            toHostRecords(generateMap({.sectors = 1000, .seed = 1})));
}

// A town: every sector has data, all warps but a few go both ways, and a
// large share of the sectors lies in pockets that hang off one junction:
// chains whose end sectors have one warp, or loops closed at their far end.
TEST(MapGeneratorTest, TownsHaveAFewOneWayStreetsAndPocketsBehindJunctions) {
  const std::vector<GeneratedSector> map =
      generateMap({.sectors = 33000, .seed = 1, .kind = MapKind::town});
  ASSERT_EQ(map.size(), 33000u);
  size_t oneWay = 0;
  size_t deadEnds = 0;
  for (size_t i = 0; i < map.size(); ++i) {
    const GeneratedSector& sector = map[i];
    ASSERT_EQ(sector.explored, 1);
    ASSERT_GE(sector.warpCount, 1);
    deadEnds += sector.warpCount == 1 ? 1 : 0;
    for (size_t k = 0; k < sector.warpCount; ++k) {
      const GeneratedSector& back = map[sector.warps[k] - 1u];
      const auto self = static_cast<uint16_t>(i + 1);
      oneWay += std::find(back.warps.begin(), back.warps.begin() + back.warpCount, self) ==
                        back.warps.begin() + back.warpCount
                    ? 1
                    : 0;
    }
  }
  EXPECT_GE(oneWay, 3u);
  // The integer division gives 6, so together with the line above 3 to 6 one-way warps are
  // accepted.
  EXPECT_LE(oneWay, 33000u / 5000u);
  EXPECT_GT(deadEnds, 100u);
  EXPECT_NE(toHostRecords(generateMap({.sectors = 1000, .seed = 1, .kind = MapKind::town})),
            toHostRecords(generateMap({.sectors = 1000, .seed = 1, .kind = MapKind::roads})));
}

// Reading back what the generator wrote, with the library's own readers,
// gives every sector exactly its generated warps, in their order.
TEST(MapGeneratorTest, FileAndHostRecordsHoldTheGeneratedWarps) {
  const std::vector<GeneratedSector> map = generateMap({.sectors = 1000, .seed = 5});
  const std::string path = temporaryPath("generated.bsf");
  ASSERT_TRUE(writeBinarySectorFile(path, map));
  const std::vector<unsigned char> bytes = fileBytes(path);
  // The file is exactly a header and one record per sector, with nothing after them. Asserting the
  // size first also keeps the header comparison below from reading past the end of the bytes.
  ASSERT_EQ(bytes.size(), kBinaryHeaderSize + kBinaryRecordSize * 1000u);
  const BinaryHeader header = encodeBinaryHeader(1000);
  EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));

  testing::FakeConsole console;
  SectorMap fromFile;
  ASSERT_TRUE(fromFile.resize(1000));
  {
    // The handle lives only in this inner block, so that it is gone before the file is removed.
    // The header is read first, and the records then follow from the same handle.
    const FileHandle file = openForReading(path, true);
    ASSERT_TRUE(file);
    ASSERT_EQ(readBinaryHeader(file.get()), 1000);
    ASSERT_TRUE(readBinarySectorFile(fromFile, file.get(), 1000, console).ok());
  }
  std::remove(path.c_str());
  const std::vector<unsigned char> records = toHostRecords(map);
  ASSERT_EQ(records.size(), 108u * 1000u);
  SectorMap fromHost;
  ASSERT_TRUE(fromHost.resize(1000));
  ASSERT_TRUE(importHostSectors(fromHost, records.data(), 1000).ok());

  for (uint16_t s = 1; s <= 1000; ++s) {
    SCOPED_TRACE(s);
    const GeneratedSector& generated = map[s - 1u];
    const std::vector<uint16_t> expected(generated.warps.begin(),
                                         generated.warps.begin() + generated.warpCount);
    // The vectors are compared element by element, so a reader that kept the right warps but
    // changed their order would fail.
    for (const SectorMap* loaded : {&fromFile, &fromHost}) {
      std::vector<uint16_t> actual;
      for (const WarpEntry& warp : loaded->sector(s).outWarps()) actual.push_back(warp.sector);
      ASSERT_EQ(actual, expected);
    }
    ASSERT_EQ(fromFile.sector(s).explored, generated.explored);
  }
}

TEST(MapGeneratorTest, WritingToAMissingDirectoryFails) {
  // 100 sectors is a valid count, so the failure comes from the path, and it must be reported by
  // the return value, not by an exception.
  EXPECT_FALSE(
      writeBinarySectorFile(temporaryPath("no/such/dir/map.bsf"), generateMap({.sectors = 100})));
}

// Entrance count of one bubble of the result text: "N:S1:S1:..." has one
// entrance, "N:S1:S2:...:Sk" has k - N.
size_t entrancesOf(const std::string& bubble) {
  // For example, "3:7:8:9:12:15" splits into 6 fields; the count and 3 interior sectors are taken
  // off, which leaves 2 entrances. At least three fields are expected, because the first two
  // sectors are compared to recognise the form with one entrance.
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t colon; (colon = bubble.find(':', start)) != std::string::npos; start = colon + 1) {
    fields.push_back(bubble.substr(start, colon - start));
  }
  fields.push_back(bubble.substr(start));
  const size_t interior = std::stoul(fields[0]);
  if (fields[1] == fields[2]) return 1;
  return fields.size() - 1 - interior;
}

// The planted pockets make every setting find bubbles, up to as many
// entrances as it allows.
TEST(MapGeneratorTest, EverySettingFindsBubblesOnAGeneratedMap) {
  const std::vector<unsigned char> records = toHostRecords(generateMap({.sectors = 1000}));
  const struct {
    std::vector<const char*> switches;
    size_t mostEntrances;
  } cases[] = {
      {{}, 1},     {{"-e2"}, 2}, {{"-e3"}, 3}, {{"-e3", "-z2.5"}, 3},
      {{"-t"}, 1}, {{"-f"}, 1},  {{"-a"}, 1},  {{"-g", "-e3"}, 3},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"bubble-finder", "-n1000", "-r1000000"};
    argv.insert(argv.end(), c.switches.begin(), c.switches.end());
    // argv[3] is the first switch added by the case, so the two cases that begin with -e3 show the
    // same trace.
    SCOPED_TRACE(argv.size() > 3 ? argv[3] : "defaults");
    testing::FakeConsole console;
    BubbleFinder finder(console);
    const std::string text = finder.run(static_cast<int>(argv.size()), argv.data(), records.data());
    ASSERT_GT(text.size(), 1u) << text;
    // The loop below depends on this final semicolon: without it, find() would return npos, and
    // npos + 1 would set start back to 0 and repeat the scan forever.
    ASSERT_EQ(text.back(), ';') << text;
    size_t most = 0;
    // Starts at 1 because the text has one character before its first bubble. Each step takes the
    // text up to the next semicolon, and after the last one start equals the size.
    for (size_t start = 1; start < text.size();) {
      const size_t end = text.find(';', start);
      most = std::max(most, entrancesOf(text.substr(start, end - start)));
      start = end + 1;
    }
    // Equality checks both directions: with -e3 a bubble of four entrances fails, and so does a
    // result whose bubbles have two at most.
    EXPECT_EQ(most, c.mostEntrances) << text;
  }
}

}  // namespace
}  // namespace bubblefinder::tools
