// The raw format: the library's own result text, as the C function gives it.
#ifndef BUBBLEFINDER_TOOL_RAW_FORMAT_H_
#define BUBBLEFINDER_TOOL_RAW_FORMAT_H_

#include <vector>

#include "bubblefinder/finder.h"
#include "formats/ordered_text.h"

namespace bubblefinder::tools {

// " ", the text of every bubble in order, then a line end: the call's result
// text and a line end, made from its bubbles on up to `threads` threads and
// given to `sink` piece by piece, so that a text of hundreds of megabytes is
// never held whole; false when the sink refused a piece.
bool writeRaw(const std::vector<bubblefinder::FoundBubble>& bubbles, unsigned threads,
              const TextSink& sink);

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_RAW_FORMAT_H_
