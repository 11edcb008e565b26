/*
 * Reads the number at the start of a text and pads integers for aligned output, reporting no
 * errors. Both parsers skip leading blanks, take an optional sign, stop at the first character
 * that does not fit, and give zero when no digit is found.
 */
#include "entry/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace bubblefinder {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t skipBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  return i;
}

}  // namespace

// Arithmetic wraps modulo 2^32: "-1" gives 4294967295 and "4294967296" gives 0. "12abc" gives 12.
uint32_t parseDecimalInteger(std::string_view text) {
  size_t i = skipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  uint32_t value = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  }
  return negative ? 0u - value : value;
}

double parseDecimalNumber(std::string_view text) {
  size_t i = skipBlanks(text);
  const size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  // Digits on either side of the point count, so ".5" and "5." pass while "." gives 0. Past here
  // number cannot be empty, which front() needs.
  if (digits == 0) return 0.0;
  size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    // An exponent counts only with a digit in it; otherwise end stays before the "e", so "2e+"
    // reads as 2.
    if (j < text.size() && isDigit(text[j])) {
      while (j < text.size() && isDigit(text[j])) ++j;
      end = j;
    }
  }
  // from_chars takes no leading '+' and never depends on the locale.
  std::string_view number = text.substr(start, end - start);
  bool negative = false;
  if (number.front() == '+' || number.front() == '-') {
    negative = number.front() == '-';
    number.remove_prefix(1);
  }
  double value = 0.0;
  const auto [ptr, error] =
      std::from_chars(number.data(), number.data() + number.size(), value,
                      std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // Out of range either way: decide by whether the mantissa or the exponent
    // made it so, as the usual text conversions do.
    const bool tooSmall = number.find_first_of("123456789") == std::string_view::npos ||
                          (number.find_first_of("eE") != std::string_view::npos &&
                           number[number.find_first_of("eE") + 1] == '-');
    // from_chars leaves value unchanged on this error, so it is set here: "1e-999" gives 0,
    // "1e999" infinity.
    value = tooSmall ? 0.0 : std::numeric_limits<double>::infinity();
  }
  (void)ptr;
  return negative ? -value : value;
}

float toFloat(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  // Casting a double beyond float's range is undefined, so such values become infinities first.
  // NaN fails both tests and reaches the cast.
  if (value > kMax) return std::numeric_limits<float>::infinity();
  if (value < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

std::string rightAligned(uint32_t number, size_t width) {
  std::string digits = std::to_string(number);
  // The test keeps the unsigned subtraction from wrapping; longer numbers are returned uncut. 42
  // at width 5 gets three spaces.
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

}  // namespace bubblefinder
