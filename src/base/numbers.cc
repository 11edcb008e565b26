#include "base/numbers.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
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

// The power of ten of the first non-zero digit of whole.fraction e exponent,
// with the exponent held within a range that no double reaches. A number
// beyond the range of double is too large when this is positive and too
// small when it is negative.
// REQUIRES: some digit of whole or fraction is not zero
int64_t leadingPowerOfTen(std::string_view whole, std::string_view fraction,
                          std::string_view exponent) {
  constexpr int64_t kBound = 1'000'000'000;
  int64_t power = 0;
  const size_t firstWhole = whole.find_first_not_of('0');
  if (firstWhole != std::string_view::npos) {
    power = static_cast<int64_t>(whole.size() - firstWhole) - 1;
  } else {
    power = -static_cast<int64_t>(fraction.find_first_not_of('0')) - 1;
  }
  int64_t shift = 0;
  const bool down = !exponent.empty() && exponent.front() == '-';
  for (char c : exponent) {
    if (isDigit(c)) shift = std::min(kBound, shift * 10 + (c - '0'));
  }
  return down ? power - shift : power + shift;
}

}  // namespace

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
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const size_t start = i;
  while (i < text.size() && isDigit(text[i])) ++i;
  const std::string_view whole = text.substr(start, i - start);
  std::string_view fraction;
  if (i < text.size() && text[i] == '.') {
    const size_t fractionStart = ++i;
    while (i < text.size() && isDigit(text[i])) ++i;
    fraction = text.substr(fractionStart, i - fractionStart);
  }
  if (whole.empty() && fraction.empty()) return 0.0;
  size_t end = i;
  std::string_view exponent;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && isDigit(text[j])) {
      while (j < text.size() && isDigit(text[j])) ++j;
      exponent = text.substr(i + 1, j - i - 1);
      end = j;
    }
  }
  const std::string_view number = text.substr(start, end - start);
  double value = 0.0;
#if defined(__cpp_lib_to_chars)
  // from_chars takes no leading sign and never depends on the locale.
  const bool outOfRange = std::from_chars(number.data(), number.data() + number.size(), value,
                                          std::chars_format::general)
                              .ec == std::errc::result_out_of_range;
#else
  // Emscripten's standard library reads no floating point with from_chars.
  // strtod reads the checked digits alike in the "C" locale, the only one a
  // WebAssembly module runs in.
  errno = 0;
  value = std::strtod(std::string(number).c_str(), nullptr);
  const bool outOfRange = errno == ERANGE;
#endif
  if (outOfRange) {
    value = leadingPowerOfTen(whole, fraction, exponent) > 0
                ? std::numeric_limits<double>::infinity()
                : 0.0;
  }
  return negative ? -value : value;
}

float toFloat(double value) {
  // Halfway between the largest float and 2^128: below it a value rounds to
  // the largest float, from it on (ties go to even) to the infinity.
  constexpr double kOverflow = double{std::numeric_limits<float>::max()} + 0x1p103;
  if (value >= kOverflow) return std::numeric_limits<float>::infinity();
  if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

std::string rightAligned(uint32_t number, size_t width) {
  std::string digits = std::to_string(number);
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

}  // namespace bubblefinder
