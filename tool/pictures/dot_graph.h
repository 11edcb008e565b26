// The dot format: a Graphviz picture of every bubble with the warps around it.
#ifndef BUBBLEFINDER_TOOL_DOT_GRAPH_H_
#define BUBBLEFINDER_TOOL_DOT_GRAPH_H_

#include <string>
#include <vector>

#include "formats/found_bubbles.h"
#include "sectors/sector_map.h"

namespace bubblefinder::tools {

// One directed graph with a cluster per bubble, in the order given. A
// cluster holds the bubble's sectors. Drawn as entrances (double circle) are
// the seed and every sector that a warp enters from outside the bubble: no
// interior sector can be, since the search takes in every sector with a warp
// into the interior. Only in one-way entry mode may one-way warps from
// outside lead into the interior, and so there only a two-way warp makes an
// entrance. The sectors just outside, those with a warp to or from the
// bubble, are drawn in grey around it. Two-way warps are plain lines, one-way
// warps arrows, after the one-way marks of the search.
// A note, such as that the search stopped early, heads the picture.
// REQUIRES: `map` is the map the bubbles were found in, after the search.
std::string formatDot(const std::vector<FoundBubble>& bubbles, const SectorMap& map,
                      bool oneWayEntryMode, const std::string& note = {});

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_DOT_GRAPH_H_
