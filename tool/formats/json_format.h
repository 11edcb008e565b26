// The JSON format: the bubbles and the settings of the run, for programs.
#ifndef BUBBLEFINDER_TOOL_JSON_FORMAT_H_
#define BUBBLEFINDER_TOOL_JSON_FORMAT_H_

#include <string>

#include "formats/ordered_text.h"
#include "formats/result_view.h"

namespace bubblefinder::tools {

// An object with the switches passed to the library, the settings in force
// after the run, whether the search ran to its last seed ("complete"; if
// not, "stoppedBy" "maxBubbles" or "key" and the "lastSeed" it reached), the
// number of seeds, the number of bubbles in the whole result ("total"), and
// "bubbles": one object per bubble shown, on a line of its own, with its
// "number" in the result, "interior", "entranceCount", "seed", "entrances"
// (worked out from the map) and "sectors". Text that is not UTF-8, such as
// a file name in another encoding, has its bad bytes replaced by U+FFFD.
std::string formatJson(const ResultView& view);
// The same text, its bubbles made on up to `threads` threads and given to
// `sink` piece by piece; false when the sink refused a piece.
bool writeJson(const ResultView& view, unsigned threads, const TextSink& sink);

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_JSON_FORMAT_H_
