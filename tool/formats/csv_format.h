// The csv format: one row per bubble, for spreadsheets and scripts.
#ifndef BUBBLEFINDER_TOOL_CSV_FORMAT_H_
#define BUBBLEFINDER_TOOL_CSV_FORMAT_H_

#include <string>

#include "formats/ordered_text.h"
#include "formats/result_view.h"

namespace bubblefinder::tools {

// A header row "number,interior,entrance_sectors,seed,sectors", then one row per
// bubble shown: its number in the result, its interior size, its entrances
// (worked out from the map) and all its sectors, each list separated by
// spaces, so that no field needs quotes. Lines end in CRLF, as RFC 4180 has
// it.
std::string formatCsv(const ResultView& view);
// The same text, its rows made on up to `threads` threads and given to
// `sink` piece by piece; false when the sink refused a piece.
bool writeCsv(const ResultView& view, unsigned threads, const TextSink& sink);

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_CSV_FORMAT_H_
