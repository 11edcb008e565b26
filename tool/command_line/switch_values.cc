#include "command_line/switch_values.h"

#include <array>
#include <bitset>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "base/numbers.h"
#include "command_line/command_line.h"

namespace bubblefinder::tools {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number at the start of a value as the library reads it: blanks, a
// sign, digits; `end` is where the library stops reading.
struct IntegerText {
  bool negative = false;
  std::string_view digits;
  size_t end = 0;
};

IntegerText integerText(std::string_view value) {
  IntegerText number;
  size_t i = 0;
  while (i < value.size() && isBlank(value[i])) ++i;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) number.negative = value[i++] == '-';
  const size_t start = i;
  while (i < value.size() && isDigit(value[i])) ++i;
  number.digits = value.substr(start, i - start);
  number.end = i;
  return number;
}

// Where the library stops reading a decimal number: blanks, a sign, digits
// with a point and a fraction, an exponent; 0 when there are no digits.
size_t decimalEnd(std::string_view value) {
  size_t i = 0;
  while (i < value.size() && isBlank(value[i])) ++i;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) ++i;
  size_t digits = 0;
  for (; i < value.size() && isDigit(value[i]); ++i) ++digits;
  if (i < value.size() && value[i] == '.') {
    for (++i; i < value.size() && isDigit(value[i]); ++i) ++digits;
  }
  if (digits == 0) return 0;
  if (i < value.size() && (value[i] == 'e' || value[i] == 'E')) {
    size_t j = i + 1;
    if (j < value.size() && (value[j] == '+' || value[j] == '-')) ++j;
    if (j < value.size() && isDigit(value[j])) {
      while (j < value.size() && isDigit(value[j])) ++j;
      i = j;
    }
  }
  return i;
}

// Whether the typed number, a whole one, is the one kept in `bits` bits.
bool fits(const IntegerText& number, unsigned bits) {
  const std::string_view digits =
      number.digits.substr(std::min(number.digits.find_first_not_of('0'), number.digits.size()));
  if (digits.empty()) return true;
  if (number.negative || digits.size() > 10) return false;
  uint64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value < (uint64_t{1} << bits);
}

std::string keptInPart(std::string_view entry, unsigned bits, uint32_t inForce) {
  return std::string(entry) + ": the library keeps only the low " + std::to_string(bits) +
         " bits of the number, so the value in force is " + std::to_string(inForce);
}

std::string restIgnored(std::string_view entry, std::string_view rest, std::string_view inForce) {
  return std::string(entry) + ": the library reads the number up to \"" + std::string(rest) +
         "\" and ignores the rest, so the value in force is " + std::string(inForce);
}

// The warning for one whole-number switch, or none. Values the library
// rejects get no warning: its own message names them.
std::string integerWarning(std::string_view entry, char letter, std::string_view value) {
  const unsigned bits = letter == 'e' ? 8 : letter == 'r' ? 32 : 16;
  const uint32_t parsed = parseDecimalInteger(value);
  const uint32_t inForce = bits == 32 ? parsed : parsed & ((uint32_t{1} << bits) - 1);
  const bool accepted = letter == 'e' ? inForce >= 1 && inForce <= 50 : inForce != 0;
  if (!accepted) return {};
  const IntegerText number = integerText(value);
  if (!fits(number, bits)) return keptInPart(entry, bits, inForce);
  if (number.end < value.size()) {
    return restIgnored(entry, value.substr(number.end), std::to_string(inForce));
  }
  return {};
}

std::string multiplierWarning(std::string_view entry, std::string_view value) {
  const double number = parseDecimalNumber(value);
  if (!(number >= 2.0 && number <= 1000.0)) return {};
  const size_t end = decimalEnd(value);
  if (end >= value.size()) return {};
  std::array<char, 32> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), toFloat(number)).ptr;
  return restIgnored(entry, value.substr(end), std::string_view(text.data(), written));
}

}  // namespace

std::vector<std::string> valueWarnings(const std::vector<std::string>& switches) {
  static constexpr std::string_view kKnown = "tuafgmxzsbcwoner";
  std::vector<std::string> warnings;
  std::bitset<26> seen;
  for (const std::string& entry : switches) {
    const char letter = switchLetter(entry);
    if (letter == 'h' || letter == '?') break;
    if (letter == 0 || kKnown.find(letter) == std::string_view::npos) break;
    // A second switch of a kind ends the library's run with its own message.
    if (seen.test(static_cast<size_t>(letter - 'a'))) break;
    seen.set(static_cast<size_t>(letter - 'a'));
    const std::string_view value = std::string_view(entry).substr(2);
    std::string warning;
    if (letter == 'm' || letter == 'x' || letter == 'n' || letter == 'e' || letter == 'r') {
      warning = integerWarning(entry, letter, value);
    } else if (letter == 'z') {
      warning = multiplierWarning(entry, value);
    } else if (std::string_view("tuafg").find(letter) != std::string_view::npos && !value.empty()) {
      warning = entry + ": the library ignores \"" + std::string(value) + "\" behind the switch";
    } else if ((letter == 'b' || letter == 'c' || letter == 'w') && value.empty()) {
      warning = entry + " names no file, so the library reads no file for it";
    }
    if (!warning.empty()) warnings.push_back(std::move(warning));
  }
  return warnings;
}

}  // namespace bubblefinder::tools
