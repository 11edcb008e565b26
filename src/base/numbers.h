// Conversions of decimal text shared by the switch reader and the plot data
// reader.
#ifndef BUBBLEFINDER_BASE_NUMBERS_H_
#define BUBBLEFINDER_BASE_NUMBERS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace bubblefinder {

// Leading white space, an optional sign, then decimal digits up to the first
// other character; no digits reads as 0. The number is taken modulo 2^32 (a
// negative number as its two's complement), so that keeping its low 8, 16 or
// 32 bits gives the same result for every length of text.
uint32_t parseDecimalInteger(std::string_view text);

// Leading white space, an optional sign, digits with an optional decimal point
// and fraction, an optional exponent; text that does not begin with a number
// reads as 0. Too large a magnitude reads as an infinity, too small as zero.
double parseDecimalNumber(std::string_view text);

// The double rounded to the nearest float; beyond the float range it becomes
// the infinity of its sign instead of being undefined.
float toFloat(double value);

// The number in decimal, padded on the left with spaces to `width`.
std::string rightAligned(uint32_t number, size_t width);

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_BASE_NUMBERS_H_
