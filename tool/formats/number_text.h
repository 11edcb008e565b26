// Numbers and lists of sectors appended to a text as the formats write them,
// without a string made for each number.
#ifndef BUBBLEFINDER_TOOL_NUMBER_TEXT_H_
#define BUBBLEFINDER_TOOL_NUMBER_TEXT_H_

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "base/sector_digits.h"

namespace bubblefinder::tools {

// The decimal digits of `value`.
inline void appendNumber(std::string& out, uint64_t value) {
  char digits[20];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end.ptr);
}

// The sectors in order, `separator` between each two. A list may hold
// hundreds of sectors and the formats write millions of them: they are
// written straight into room made for the longest text, with room for the
// last piece stored at its end.
inline void appendSectors(std::string& out, const std::vector<uint16_t>& sectors, char separator) {
  constexpr size_t kMostPerSector = 6;  // five digits and a separator
  if (sectors.empty()) return;
  const size_t start = out.size();
  out.resize(start + kMostPerSector * sectors.size() + kSectorDigitsPiece);
  char* at = out.data() + start;
  for (const uint16_t sector : sectors) at = writeSectorDigits(at, sector, separator);
  // Without the separator after the last sector.
  out.resize(static_cast<size_t>(at - out.data()) - 1);
}

// How many characters appendSectors() writes for `sectors`.
inline size_t sectorsWidth(const std::vector<uint16_t>& sectors) {
  size_t width = sectors.empty() ? 0 : sectors.size() - 1;
  for (const uint16_t s : sectors) width += sectorDigitsWidth(s);
  return width;
}

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_NUMBER_TEXT_H_
