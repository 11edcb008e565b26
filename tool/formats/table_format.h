// The table format: one row per bubble, for reading at a terminal.
#ifndef BUBBLEFINDER_TOOL_TABLE_FORMAT_H_
#define BUBBLEFINDER_TOOL_TABLE_FORMAT_H_

#include <string>

#include "formats/ordered_text.h"
#include "formats/result_view.h"

namespace bubblefinder::tools {

// A heading, one row per bubble shown, in the order given (its number,
// interior size, entrance count, seed, the entrances worked out from the
// map, all sectors), the line that says which bubbles these are, and, for a
// search that stopped early, a last line that says so.
std::string formatTable(const ResultView& view);
// The same text, its rows made on up to `threads` threads and given to
// `sink` piece by piece; false when the sink refused a piece.
bool writeTable(const ResultView& view, unsigned threads, const TextSink& sink);

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_TABLE_FORMAT_H_
