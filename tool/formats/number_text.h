// Numbers and lists of sectors appended to a text as the formats write them,
// without a string made for each number.
#ifndef BUBBLEFINDER_TOOL_NUMBER_TEXT_H_
#define BUBBLEFINDER_TOOL_NUMBER_TEXT_H_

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

// The sectors in order, `separator` between each two. A list may hold
// hundreds of sectors and the formats write millions of them: they are
// written straight into room made for the longest text, two digits at a
// time, and the room left over is given back.
inline void appendSectors(std::string& out, const std::vector<uint16_t>& sectors, char separator) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  constexpr size_t kMostPerSector = 6;  // five digits and a separator
  // Each sector's digits are moved as one piece of kPiece characters, of
  // which only the first are kept: the room has that many more at its end.
  constexpr size_t kPiece = 8;
  if (sectors.empty()) return;
  const size_t start = out.size();
  out.resize(start + kMostPerSector * sectors.size() + kPiece);
  char* at = out.data() + start;
  for (const uint16_t sector : sectors) {
    // The digits from the last, ending at the fifth character of the piece.
    char piece[5 + kPiece] = {};
    char* first = piece + 5;
    uint32_t rest = sector;
    while (rest >= 100) {
      first -= 2;
      std::memcpy(first, kPairs + 2 * (rest % 100), 2);
      rest /= 100;
    }
    if (rest >= 10) {
      first -= 2;
      std::memcpy(first, kPairs + 2 * rest, 2);
    } else {
      *--first = static_cast<char>('0' + rest);
    }
    first[piece + 5 - first] = separator;
    std::memcpy(at, first, kPiece);
    at += piece + 6 - first;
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
