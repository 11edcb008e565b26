// The table format: one row per bubble, for reading at a terminal.
#ifndef BUBBLEFINDER_TOOL_TABLE_FORMAT_H_
#define BUBBLEFINDER_TOOL_TABLE_FORMAT_H_

#include <string>
#include <vector>

#include "result_text.h"

namespace bubblefinder::tools {

// A heading, one row per bubble in the order given (its number, interior
// size, entrance count, seed, all sectors) and a summary line with the count.
std::string formatTable(const std::vector<FoundBubble>& bubbles);

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_TABLE_FORMAT_H_
