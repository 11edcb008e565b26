// The HTML format: the browser page of web/ as one self-contained file,
// with the result and the part of the map around its bubbles inlined, so
// that it opens offline and shows where the bubbles lie.
#ifndef BUBBLEFINDER_TOOL_HTML_FORMAT_H_
#define BUBBLEFINDER_TOOL_HTML_FORMAT_H_

#include <string>
#include <string_view>

#include "formats/result_view.h"
#include "sectors/sector_map.h"

namespace bubblefinder::tools {

// The page, or empty when this tool was built without it.
std::string_view webPage();

// What to say when webPage() is empty: how to build the tool with the page.
std::string missingPageMessage();

// The page with the data it shows in place of its empty data element: the
// result as formatJson writes it, and the map's sectors that lie in a
// bubble shown or have a warp to or from one, with every warp between two
// of them.
// REQUIRES: `page` holds the page's data element; the entrances of
// view.bubbles are worked out; `map` is the map the result was found in.
std::string formatHtml(const ResultView& view, const SectorMap& map, std::string_view page);

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_HTML_FORMAT_H_
