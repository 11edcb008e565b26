// The JSON format: the bubbles and the settings of the run, for programs.
#ifndef BUBBLEFINDER_TOOL_JSON_FORMAT_H_
#define BUBBLEFINDER_TOOL_JSON_FORMAT_H_

#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "result_text.h"

namespace bubblefinder::tools {

// An object with the switches passed to the library, the settings in force
// after the run, and "bubbles": one object per bubble in the order given,
// with its "number" in the result, "interior", "entranceCount", "seed",
// "entrances" (the entrance sectors where the result text names them, else
// null) and "sectors".
std::string formatJson(const std::vector<FoundBubble>& bubbles, const SearchSettings& settings,
                       const std::vector<std::string>& switches);

// The text as a JSON string literal, quotes included.
std::string jsonString(std::string_view text);

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_JSON_FORMAT_H_
