// How one argument is written into a Windows command line so that the C
// runtime of the started program splits it out again unchanged.
#ifndef BUBBLEFINDER_TOOL_WINDOWS_ARGUMENTS_H_
#define BUBBLEFINDER_TOOL_WINDOWS_ARGUMENTS_H_

#include <string>

namespace bubblefinder::tools {

// `argument` between double quotes; backslashes double only before a quote
// (an inner one, escaped, or the closing one).
inline std::string quotedArgument(const std::string& argument) {
  std::string text = "\"";
  size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    text.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    text += c;
  }
  text.append(2 * backslashes, '\\');
  return text + "\"";
}

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_WINDOWS_ARGUMENTS_H_
