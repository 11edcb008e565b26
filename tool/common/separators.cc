/*
 * Puts commas into a decimal number by counting the digits still to come.
 */
#include "common/separators.h"

namespace bubblefinder::tools {

std::string withSeparators(uint64_t number) {
  const std::string digits = std::to_string(number);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    // For 33359 this holds at i = 2, with three digits left; i > 0 keeps 100 from becoming ",100".
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

}  // namespace bubblefinder::tools
