// Numbers and lists of sectors appended to a text as the formats write them,
// without a string made for each number.
#ifndef BUBBLEFINDER_TOOL_NUMBER_TEXT_H_
#define BUBBLEFINDER_TOOL_NUMBER_TEXT_H_

#include <charconv>
#include <cstdint>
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

// The sectors in order, `separator` between each two.
inline void appendSectors(std::string& out, const std::vector<uint16_t>& sectors, char separator) {
  for (size_t i = 0; i < sectors.size(); ++i) {
    if (i != 0) out += separator;
    appendNumber(out, sectors[i]);
  }
}

// How many characters appendSectors() writes for `sectors`.
inline size_t sectorsWidth(const std::vector<uint16_t>& sectors) {
  size_t width = sectors.empty() ? 0 : sectors.size() - 1;
  for (const uint16_t s : sectors) width += numberWidth(s);
  return width;
}

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_NUMBER_TEXT_H_
