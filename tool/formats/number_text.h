// Numbers and lists of sectors appended to a text as the formats write them,
// without a string made for each number.
#ifndef BUBBLEFINDER_TOOL_NUMBER_TEXT_H_
#define BUBBLEFINDER_TOOL_NUMBER_TEXT_H_

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace bubblefinder::tools {

// The decimal digits of `value`.
inline void appendNumber(std::string& out, uint64_t value) {
  char digits[20];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end.ptr);
}

// How many characters appendNumber() writes for `value`.
inline size_t numberWidth(uint64_t value) {
  size_t width = 1;
  for (; value >= 10; value /= 10) ++width;
  return width;
}

// The two digits of each number 0..99, the first in the low byte.
inline constexpr std::array<uint16_t, 100> kDigitPairs = [] {
  std::array<uint16_t, 100> pairs{};
  for (uint32_t i = 0; i < 100; ++i) {
    pairs[i] = static_cast<uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
  }
  return pairs;
}();

// The sectors in order, `separator` between each two. A list may hold
// hundreds of sectors and the formats write millions of them: they are
// written straight into room made for the longest text. Each sector's five
// digits and the separator are put together in a register, the leading
// zeros shifted out, and stored as one piece of kPiece characters, of which
// only the first are kept: the room has that many more at its end. Pieces
// put together in memory byte by byte and read back whole would wait for
// every byte's store.
inline void appendSectors(std::string& out, const std::vector<uint16_t>& sectors, char separator) {
  constexpr size_t kMostPerSector = 6;  // five digits and a separator
  constexpr size_t kPiece = 8;
  if (sectors.empty()) return;
  const size_t start = out.size();
  out.resize(start + kMostPerSector * sectors.size() + kPiece);
  char* at = out.data() + start;
  const uint64_t after = uint64_t{static_cast<unsigned char>(separator)} << 40;
  for (const uint32_t sector : sectors) {
    const uint32_t high = sector / 10000;  // 0 to 6
    const uint32_t low = sector - high * 10000;
    const uint32_t middle = low / 100;
    const uint32_t last = low - middle * 100;
    const uint64_t digits = ('0' + high) | uint64_t{kDigitPairs[middle]} << 8 |
                            uint64_t{kDigitPairs[last]} << 24 | after;
    const uint32_t width = 1u + (sector >= 10) + (sector >= 100) + (sector >= 1000) +
                           (sector >= 10000);
    const uint64_t piece = digits >> (8 * (5 - width));
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(at, &piece, kPiece);
    } else {
      for (size_t k = 0; k < kPiece; ++k) at[k] = static_cast<char>(piece >> (8 * k));
    }
    at += width + 1;
  }
  // Without the separator after the last sector.
  out.resize(static_cast<size_t>(at - out.data()) - 1);
}

// How many characters appendSectors() writes for `sectors`.
inline size_t sectorsWidth(const std::vector<uint16_t>& sectors) {
  size_t width = sectors.empty() ? 0 : sectors.size() - 1;
  for (const uint16_t s : sectors) width += numberWidth(s);
  return width;
}

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_NUMBER_TEXT_H_
