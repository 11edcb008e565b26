/*
 * Pins the byte layout of the binary sector file from three sides. Encoded headers and records are
 * compared with bytes written out by hand, since a round trip alone would miss an encoder and
 * decoder that are wrong in the same way. Single bytes of a good header are changed to see which
 * ones make decoding refuse it, and seed files of the fuzz corpus are decoded.
 */
#include "sectors/sector_file_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace bubblefinder {
namespace {

TEST(SectorFileFormatTest, AHeaderHoldsTheMagicTheVersionAndTheCount) {
  // The count's two bytes differ, so their order shows: it is stored as 0x34, 0x12, while version
  // 14 is stored as 0, 14.
  const BinaryHeader header = encodeBinaryHeader(0x1234);
  const BinaryHeader expected = {0x12, 0x34, 0xDE, 0xAD, 0xFA, 0xCE, 0x43, 0x21,
                                 0,    0,    0,    0,    0,    14,   0x34, 0x12};
  EXPECT_EQ(header, expected);
  for (const uint16_t count : std::array<uint16_t, 4>{0, 1, 100, 65535}) {
    EXPECT_EQ(decodeBinaryHeader(encodeBinaryHeader(count).data()), count);
  }
}

TEST(SectorFileFormatTest, AHeaderIsRefusedForItsMagicOrAnOldVersion) {
  struct Case {
    const char* what;
    size_t offset;
    unsigned char value;
    std::optional<uint16_t> count;
  } cases[] = {
      {"first magic byte", 0, 0x13, std::nullopt},
      {"last magic byte", 7, 0x20, std::nullopt},
      {"version 13", kBinaryVersionOffset + 1, 13, std::nullopt},
      {"version 15", kBinaryVersionOffset + 1, 15, 100},
      {"version 1.0, high byte first", kBinaryVersionOffset, 1, 100},
      {"the bytes between are not looked at", 9, 0xFF, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BinaryHeader header = encodeBinaryHeader(100);
    header[c.offset] = c.value;
    // With the low byte left at 14 the version would be 270. Cleared, it is 1 * 256 = 256, which
    // passes only when read high byte first; the other way round it would be 1, below 14.
    if (c.offset == kBinaryVersionOffset) header[kBinaryVersionOffset + 1] = 0;
    EXPECT_EQ(decodeBinaryHeader(header.data()), c.count);
  }
}

TEST(SectorFileFormatTest, ARecordHoldsTheExploredByteAndSixTargets) {
  const std::array<uint16_t, 3> targets = {0x0102, 7, 65535};
  const BinaryRecord record = encodeBinaryRecord(1, targets);
  const BinaryRecord expected = {1, 0, 0, 0, 0x02, 0x01, 7, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(record, expected);
  for (size_t slot = 0; slot < kBinaryWarpSlots; ++slot) {
    // Slots 3 to 5 were given no target and must read as 0.
    EXPECT_EQ(binaryWarpTarget(record.data(), slot), slot < targets.size() ? targets[slot] : 0);
  }
}

// fuzz/make_corpus.py writes its binary sector files with constants of its
// own; the committed seeds must read as it meant them.
TEST(SectorFileFormatTest, TheFuzzCorpusFollowsTheSameLayout) {
  struct Case {
    const char* file;
    std::optional<uint16_t> count;
    // Records really in the file, whatever its header claims: claims_65535 holds ten, so its size
    // is 16 + 16 * 10 = 176 bytes.
    size_t records;
  } cases[] = {
      {"path", 100, 100},          {"header_only", 100, 0},  {"version_13", std::nullopt, 100},
      {"version_1_0", 100, 100},   {"count_99", 99, 99},     {"claims_65535", 65535, 10},
      {"gaps_in_slots", 100, 100}, {"unexplored", 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ifstream in(std::string(BUBBLEFINDER_FUZZ_CORPUS) + "/binary_file/" + c.file,
                     std::ios::binary);
    ASSERT_TRUE(in);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(bytes.size(), kBinaryHeaderSize + kBinaryRecordSize * c.records);
    EXPECT_EQ(decodeBinaryHeader(bytes.data()), c.count);
  }
  std::ifstream in(std::string(BUBBLEFINDER_FUZZ_CORPUS) + "/binary_file/gaps_in_slots",
                   std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(bytes.size(), kBinaryHeaderSize + kBinaryRecordSize * 100);
  // Sector 1 comes first, so sector 5 is record 4, at byte 16 + 16 * 4 = 80.
  const unsigned char* five = bytes.data() + kBinaryHeaderSize + kBinaryRecordSize * 4;
  EXPECT_EQ(five[kBinaryExploredOffset], 1);
  const std::array<uint16_t, kBinaryWarpSlots> slots = {0, 6, 0, 7, 0, 0};
  for (size_t slot = 0; slot < kBinaryWarpSlots; ++slot) {
    EXPECT_EQ(binaryWarpTarget(five, slot), slots[slot]);
  }
}

}  // namespace
}  // namespace bubblefinder
