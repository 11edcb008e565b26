#include "base/sector_digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace bubblefinder {
namespace {

// Every sector number comes out as its decimal digits and the byte after
// them, and the end returned lies right after that byte; the bytes of the
// piece beyond it are free for the next text.
TEST(SectorDigitsTest, WritesEveryNumberAsItsDigitsAndTheByteAfter) {
  for (uint32_t value = 0; value <= UINT16_MAX; ++value) {
    const auto sector = static_cast<uint16_t>(value);
    char room[kSectorDigitsPiece + 1] = {};
    char* const end = writeSectorDigits(room, sector, ';');
    const std::string expected = std::to_string(value) + ";";
    ASSERT_EQ(std::string(room, static_cast<size_t>(end - room)), expected) << value;
    ASSERT_EQ(sectorDigitsWidth(sector), expected.size() - 1) << value;
  }
}

}  // namespace
}  // namespace bubblefinder
