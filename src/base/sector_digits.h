// Numbers as decimal text, for the result text and the tool's formats,
// which write millions of sector numbers.
#ifndef BUBBLEFINDER_BASE_SECTOR_DIGITS_H_
#define BUBBLEFINDER_BASE_SECTOR_DIGITS_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bubblefinder {

// How many bytes writeSectorDigits() stores at once.
inline constexpr size_t kSectorDigitsPiece = 8;

// The two digits of each number 0..99, the first in the low byte.
inline constexpr std::array<uint16_t, 100> kDigitPairs = [] {
  std::array<uint16_t, 100> pairs{};
  for (uint32_t i = 0; i < 100; ++i) {
    pairs[i] = static_cast<uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
  }
  return pairs;
}();

// How many decimal digits `value` has.
inline size_t decimalWidth(uint64_t value) {
  size_t width = 1;
  for (; value >= 10; value /= 10) ++width;
  return width;
}

// How many digits `sector` has: decimalWidth() without a loop.
inline size_t sectorDigitsWidth(uint16_t sector) {
  return 1u + (sector >= 10) + (sector >= 100) + (sector >= 1000) + (sector >= 10000);
}

// Writes the digits of `sector` and then `after` at `at`, and returns the
// end of them. The five digits and `after` are put together in a register,
// the leading zeros shifted out, and stored as one piece of
// kSectorDigitsPiece bytes: digits put together in memory byte by byte and
// read back whole would wait for every byte's store. The bytes of the piece
// past the end returned are left for the next text to overwrite.
// REQUIRES: room for kSectorDigitsPiece bytes at `at`
inline char* writeSectorDigits(char* at, uint16_t sector, char after) {
  const uint32_t high = sector / 10000u;  // 0 to 6
  const uint32_t low = sector - high * 10000u;
  const uint32_t middle = low / 100u;
  const uint32_t last = low - middle * 100u;
  const uint64_t digits = ('0' + high) | uint64_t{kDigitPairs[middle]} << 8 |
                          uint64_t{kDigitPairs[last]} << 24 |
                          uint64_t{static_cast<unsigned char>(after)} << 40;
  const size_t width = sectorDigitsWidth(sector);
  const uint64_t piece = digits >> (8 * (5 - width));
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &piece, kSectorDigitsPiece);
  } else {
    for (size_t k = 0; k < kSectorDigitsPiece; ++k) at[k] = static_cast<char>(piece >> (8 * k));
  }
  return at + width + 1;
}

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_BASE_SECTOR_DIGITS_H_
