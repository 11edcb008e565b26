#include "sectors/binary_sector_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "testing/fake_console.h"
#include "testing/sector_files.h"

namespace bubblefinder {
namespace {

using testing::BinaryFileBytes;
using testing::FakeConsole;

std::vector<uint16_t> sectorsOf(std::span<const WarpEntry> warps) {
  std::vector<uint16_t> sectors;
  for (const WarpEntry& warp : warps) sectors.push_back(warp.sector);
  return sectors;
}

// Reads `bytes` as a file of `n` sectors into a fresh map.
class BinaryReadTest : public ::testing::Test {
 protected:
  Status read(const std::string& bytes, uint16_t n) {
    EXPECT_TRUE(map.resize(n));
    FileHandle stream = testing::streamOf(bytes);
    return readBinarySectorFile(map, stream.get(), n, console);
  }

  SectorMap map;
  FakeConsole console;
};

TEST_F(BinaryReadTest, ZeroSlotsDoNotEndTheWarpListAndTrailingBytesAreIgnored) {
  BinaryFileBytes file(100);
  file.slots(3, {5, 0, 7, 0, 0, 0}).explored(3, 0).explored(4, 200);
  ASSERT_TRUE(read(file.bytes() + "trailing bytes", 100).ok());
  EXPECT_EQ(sectorsOf(map.sector(3).outWarps()), (std::vector<uint16_t>{5, 7}));
  EXPECT_EQ(sectorsOf(map.inWarps(7)), (std::vector<uint16_t>{3}));
  EXPECT_EQ(map.sector(3).explored, 0);
  EXPECT_EQ(map.sector(4).explored, 200);  // stored unchanged
  EXPECT_EQ(map.sector(5).explored, 1);
}

TEST_F(BinaryReadTest, FailsOnASlotAboveTheSectorCountOrAMissingRecord) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  BinaryFileBytes aboveCount(100);
  aboveCount.slots(100, {0, 0, 0, 0, 0, 101});
  BinaryFileBytes atCount(100);
  atCount.slots(100, {0, 0, 0, 0, 0, 100});
  const Case cases[] = {
      {"slot of N+1 in the last record", aboveCount.bytes(),
       "ERROR: Exceeds number of sectors (100)"},
      {"slot of N", atCount.bytes(), ""},
      {"a record short by one byte", atCount.bytes().substr(0, 16 + 16 * 100 - 1),
       "ERROR: Error reading sector file"},
      {"header only", atCount.bytes().substr(0, 16), "ERROR: Error reading sector file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Status status = read(c.bytes, 100);
    EXPECT_EQ(status.ok() ? "" : status.message(), c.message);
  }
}

TEST_F(BinaryReadTest, ASeventhWarpFromAnEarlierSourceIsRefused) {
  // The map already holds six warps of sector 1 when the file adds a seventh.
  ASSERT_TRUE(map.resize(100));
  for (uint16_t t = 2; t <= 7; ++t) ASSERT_TRUE(map.addWarp(1, t));
  BinaryFileBytes file(100);
  file.slots(1, {2, 3, 8, 0, 0, 0});
  FileHandle stream = testing::streamOf(file.bytes());
  const Status status = readBinarySectorFile(map, stream.get(), 100, console);
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.message(), "ERROR: More than 6 warps for a given sector were found");
}

TEST(BinaryWriteTest, WritesTheHeaderThenOneRecordPerSectorWithPackedSlots) {
  SectorMap map;
  ASSERT_TRUE(map.resize(300));
  ASSERT_TRUE(map.addWarp(2, 3));
  ASSERT_TRUE(map.addWarp(2, 0x0102));  // a target above 255 shows the byte order
  ASSERT_TRUE(map.addWarp(2, 1));
  map.sector(1).explored = 1;
  map.sector(3).explored = 9;
  FakeConsole console;
  FileHandle stream(std::tmpfile());
  ASSERT_TRUE(writeBinarySectorFile(map, stream.get(), 300, console).ok());

  const std::string bytes = testing::contentsOf(stream.get());
  ASSERT_EQ(bytes.size(), 16u + 16u * 300u);
  const std::string expected = std::string("\x12\x34\xDE\xAD\xFA\xCE\x43\x21", 8) +
                               std::string("\0\0\0\0\0\x0E\x2C\x01", 8) +
                               std::string("\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16) +
                               std::string("\0\0\0\0\x03\0\x02\x01\x01\0\0\0\0\0\0\0", 16) +
                               std::string("\x09\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16);
  EXPECT_EQ(bytes.substr(0, expected.size()), expected);
  EXPECT_EQ(bytes.substr(expected.size()), std::string(16u * 297u, '\0'));
}

TEST(BinaryWriteTest, AWrittenMapReadsBackWithIncomingWarpsInSourceOrder) {
  SectorMap original;
  ASSERT_TRUE(original.resize(120));
  const std::pair<uint16_t, uint16_t> warps[] = {{9, 4}, {9, 120}, {9, 2},  {50, 4},
                                                 {2, 4}, {4, 4},   {120, 1}};
  for (auto [from, to] : warps) ASSERT_TRUE(original.addWarp(from, to));
  for (uint16_t s = 1; s <= 120; ++s) original.sector(s).explored = static_cast<uint8_t>(s % 3);

  FakeConsole console;
  FileHandle stream(std::tmpfile());
  ASSERT_TRUE(writeBinarySectorFile(original, stream.get(), 120, console).ok());
  std::rewind(stream.get());
  ASSERT_TRUE(readBinaryHeader(stream.get()));
  SectorMap copy;
  ASSERT_TRUE(copy.resize(120));
  ASSERT_TRUE(readBinarySectorFile(copy, stream.get(), 120, console).ok());

  for (uint16_t s = 1; s <= 120; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(sectorsOf(copy.sector(s).outWarps()), sectorsOf(original.sector(s).outWarps()));
    EXPECT_EQ(copy.sector(s).explored, original.sector(s).explored);
  }
  // Sector 4 was entered from 9, 50, 2 and 4 in that order; the reader adds
  // them record by record.
  EXPECT_EQ(sectorsOf(copy.inWarps(4)), (std::vector<uint16_t>{2, 4, 9, 50}));
  // Writing and reading each show 50 and 100, never 120.
  const std::string counters = "\b\b\b\b\b   50\b\b\b\b\b  100";
  EXPECT_EQ(console.output, counters + counters);
}

// The records fill their targets' incoming lists in record order, past the
// room of six that a list starts with and in a file of more records than
// one read brings, and the same again when a run reads a file into the map
// that an earlier run used, or reads a second file into it: as the store of
// "-b" and the sector data of "-c" are read one after the other.
TEST_F(BinaryReadTest, IncomingListsFollowTheRecordsInEveryRead) {
  constexpr uint16_t kSectors = 5000;
  BinaryFileBytes file(kSectors);
  std::vector<std::vector<uint16_t>> expected(kSectors + 1u);
  for (uint32_t s = 1; s <= kSectors; ++s) {
    std::array<uint16_t, kBinaryWarpSlots> targets{};
    for (size_t slot = 0; slot < 3; ++slot) {
      // Sector 7 is a target of every third record, duplicates within a
      // record count once.
      targets[slot] =
          static_cast<uint16_t>(slot == 0 && s % 3 == 0 ? 7 : (s * 31 + slot * 977) % kSectors + 1);
    }
    targets[3] = targets[1];
    file.slots(static_cast<uint16_t>(s), targets);
    std::vector<uint16_t> kept;
    for (const uint16_t t : targets) {
      if (t != 0 && std::find(kept.begin(), kept.end(), t) == kept.end()) kept.push_back(t);
    }
    for (const uint16_t t : kept) expected[t].push_back(static_cast<uint16_t>(s));
  }
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(read(file.bytes(), kSectors).ok());
    for (uint16_t s = 1; s <= kSectors; ++s) ASSERT_EQ(sectorsOf(map.inWarps(s)), expected[s]) << s;
  }
  // A second file into the same map: its warps are held already.
  FileHandle again = testing::streamOf(file.bytes());
  ASSERT_TRUE(readBinarySectorFile(map, again.get(), kSectors, console).ok());
  EXPECT_EQ(sectorsOf(map.inWarps(7)), expected[7]);
  EXPECT_GT(expected[7].size(), 1000u);
}

}  // namespace
}  // namespace bubblefinder
