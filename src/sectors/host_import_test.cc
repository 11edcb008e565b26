#include "sectors/host_import.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "testing/host_map.h"

namespace bubblefinder {
namespace {

using testing::HostMap;
using Sectors = std::vector<uint16_t>;

Sectors sectorsOf(std::span<const WarpEntry> list) {
  Sectors sectors;
  for (const WarpEntry& e : list) sectors.push_back(e.sector);
  return sectors;
}

struct RecordCase {
  const char* name;
  uint16_t totalSectors;
  signed char warpCount;
  // Values from slot 0 on; slots 6 to 8 lie in the host's own bytes behind
  // the six slots, where nothing must be read.
  std::array<int32_t, 9> values;
  Sectors outgoing;  // of sector 1, in order
};

class HostRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(HostRecordTest, GivesItsSectorTheWarpsItNames) {
  const RecordCase& c = GetParam();
  const auto& v = c.values;
  HostMap host(c.totalSectors);
  host.raw(1, c.warpCount, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
  SectorMap map;
  ASSERT_TRUE(map.resize(c.totalSectors));
  ASSERT_TRUE(importHostSectors(map, host.data(), c.totalSectors).ok());
  EXPECT_EQ(sectorsOf(map.sector(1).outWarps()), c.outgoing);
  for (uint16_t target : c.outgoing) {
    EXPECT_EQ(sectorsOf(map.inWarps(target)), Sectors{1}) << target;
  }
  EXPECT_EQ(map.sector(1).explored, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, HostRecordTest,
    ::testing::Values(
        RecordCase{"CountZero", 1000, 0, {2, 3}, {}},
        RecordCase{"CountMinusOne", 1000, -1, {2, 3}, {}},
        RecordCase{"CountMinus128", 1000, -128, {2, 3}, {}},
        RecordCase{"CountNineReadsSix", 1000, 9, {2, 3, 4, 5, 6, 7, 8, 9, 10}, {2, 3, 4, 5, 6, 7}},
        RecordCase{
            "CountTooLargeReadsSix", 1000, 127, {2, 3, 4, 5, 6, 7, 8, 9, 10}, {2, 3, 4, 5, 6, 7}},
        RecordCase{"CountBelowTheValues", 1000, 2, {4, 5, 6}, {4, 5}},
        RecordCase{"EqualValuesGiveOneWarp", 1000, 2, {12, 12}, {12}},
        RecordCase{"ZeroAndBeyondNAreSkipped", 1000, 4, {0, 5, 1001, 7}, {5, 7}},
        RecordCase{
            "OnlyTheLow16BitsCount", 1000, 3, {65536 + 1000, 131072 + 3, -65536 + 4}, {1000, 3, 4}},
        RecordCase{"Low16BitsOfZeroAreSkipped", 1000, 3, {65536, -65536, 9}, {9}},
        RecordCase{"MinusOneBeyondN", 1000, 1, {-1}, {}},
        RecordCase{"MinusOneIsTheLastSector", 65535, 1, {-1}, {65535}},
        RecordCase{"BeyondNineDecimalCharacters", 1000, 2, {2147483647, 8}, {8}}),
    [](const ::testing::TestParamInfo<RecordCase>& test) { return test.param.name; });

// Every record may claim more than six warps; the last one too, whose slots
// end the array.
TEST(HostImportTest, EveryCountByteAtItsMaximum) {
  constexpr uint16_t kSectors = 50;
  HostMap host(kSectors);
  for (uint16_t s = 1; s <= kSectors; ++s) {
    host.raw(s, 0x7F, {s % kSectors + 1, (s + 1) % kSectors + 1});
  }
  SectorMap map;
  ASSERT_TRUE(map.resize(kSectors));
  ASSERT_TRUE(importHostSectors(map, host.data(), kSectors).ok());
  for (uint16_t s = 1; s <= kSectors; ++s) {
    EXPECT_EQ(map.sector(s).outCount(), 2) << s;
    EXPECT_EQ(map.sector(s).inCount(), 2u) << s;
  }
}

TEST(HostImportTest, AddsToWhatEarlierSourcesLoadedAndMarksEverySectorExplored) {
  SectorMap map;
  ASSERT_TRUE(map.resize(10));
  ASSERT_TRUE(map.addWarp(1, 2));
  ASSERT_TRUE(map.addWarp(1, 3));
  map.sector(5).explored = 7;
  HostMap host(10);
  host.warp(1, 3).warp(1, 4);
  ASSERT_TRUE(importHostSectors(map, host.data(), 10).ok());
  EXPECT_EQ(sectorsOf(map.sector(1).outWarps()), (Sectors{2, 3, 4}));
  EXPECT_EQ(sectorsOf(map.inWarps(3)), Sectors{1});
  for (uint16_t s = 1; s <= 10; ++s) EXPECT_EQ(map.sector(s).explored, 1) << s;
}

// Sector 1 has one warp from an earlier source and six others from the host:
// the sixth host value would be its seventh. The import stops there, so
// sector 2 gets neither its warp nor its explored mark.
TEST(HostImportTest, ASeventhOutgoingWarpEndsTheImport) {
  SectorMap map;
  ASSERT_TRUE(map.resize(10));
  ASSERT_TRUE(map.addWarp(1, 9));
  HostMap host(10);
  host.raw(1, 6, {2, 3, 4, 5, 6, 7}).warp(2, 3);
  const Status s = importHostSectors(map, host.data(), 10);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.message(), "ERROR: More than 6 warps for a given sector were found");
  EXPECT_EQ(sectorsOf(map.sector(1).outWarps()), (Sectors{9, 2, 3, 4, 5, 6}));
  EXPECT_EQ(map.sector(7).inCount(), 0u);
  EXPECT_EQ(map.sector(2).outCount(), 0);
  EXPECT_EQ(map.sector(2).explored, 0);
}

}  // namespace
}  // namespace bubblefinder
