// Numbers as the tool writes them for people: 33,359 rather than 33359.
#ifndef BUBBLEFINDER_TOOL_SEPARATORS_H_
#define BUBBLEFINDER_TOOL_SEPARATORS_H_

#include <cstdint>
#include <string>

namespace bubblefinder::tools {

// The number with a comma between each group of three digits.
std::string withSeparators(uint64_t number);

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_SEPARATORS_H_
