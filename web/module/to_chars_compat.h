// std::to_chars for a double, for Emscripten's standard library, which has
// none: the interface writes a double's shortest text with it. Included
// before the interface's sources in the wasm build only (web/CMakeLists.txt).
//
// As the standard's: the fewest significant digits that read back as the
// same double, written plain or with an exponent, whichever is shorter, and
// plain when both are as long; "-" before a negative value; "inf" and "nan".
#ifndef BUBBLEFINDER_WEB_TO_CHARS_COMPAT_H_
#define BUBBLEFINDER_WEB_TO_CHARS_COMPAT_H_

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace std {

inline to_chars_result to_chars(char* first, char* last, double value) {
  std::string text;
  if (std::isnan(value)) {
    text = std::signbit(value) ? "-nan" : "nan";
  } else if (std::isinf(value)) {
    text = value < 0 ? "-inf" : "inf";
  } else {
    // The shortest digits: d.ddd and the exponent, as %e gives them.
    char scientific[40];
    for (int precision = 0; precision <= 17; ++precision) {
      std::snprintf(scientific, sizeof scientific, "%.*e", precision, value);
      if (std::strtod(scientific, nullptr) == value) break;
    }
    const std::string e(scientific);
    const size_t at = e.find('e');
    const bool negative = e[0] == '-';
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < at; ++i) {
      if (e[i] != '.') digits += e[i];
    }
    const int exponent = std::atoi(e.c_str() + at + 1);
    // Plain: the digits with the point placed by the exponent.
    std::string plain;
    const int count = static_cast<int>(digits.size());
    if (exponent < 0) {
      plain = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else if (exponent + 1 >= count) {
      // A whole number written plain shows its exact digits.
      char whole[400];
      std::snprintf(whole, sizeof whole, "%.0f", std::fabs(value));
      plain = whole;
    } else {
      plain = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
              digits.substr(static_cast<size_t>(exponent + 1));
    }
    if (value == 0) plain = "0";
    // With an exponent: d[.ddd]e±XX, at least two digits of exponent.
    char power[16];
    std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    std::string withExponent = digits.substr(0, 1);
    if (count > 1) withExponent += "." + digits.substr(1);
    withExponent += power;
    text = plain.size() <= withExponent.size() ? plain : withExponent;
    if (negative) text.insert(0, "-");
  }
  if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

}  // namespace std

#endif  // BUBBLEFINDER_WEB_TO_CHARS_COMPAT_H_
