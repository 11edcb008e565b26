// What the map shows around a found bubble: its entrances and the sectors
// just outside.
#ifndef BUBBLEFINDER_TOOL_NEIGHBOURHOOD_H_
#define BUBBLEFINDER_TOOL_NEIGHBOURHOOD_H_

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "formats/found_bubbles.h"
#include "sectors/sector_map.h"

namespace bubblefinder::tools {

// The sectors a picture of one bubble shows, each list in order of first
// sight so that the same run always gives the same lists. The entrances are
// the seed and every sector that a warp enters from outside the bubble: no
// interior sector can be, since the search takes in every sector with a
// warp into the interior. Only in one-way entry mode may one-way warps from
// outside lead into the interior, and so there only a two-way warp makes an
// entrance. The sectors just outside have a warp to or from the bubble.
struct Neighbourhood {
  std::unordered_set<uint16_t> inside;
  std::vector<uint16_t> entrances;
  std::vector<uint16_t> outside;

  bool isInside(uint16_t s) const { return inside.contains(s); }
  bool isOutside(uint16_t s) const {
    return std::find(outside.begin(), outside.end(), s) != outside.end();
  }
  bool isEntrance(uint16_t s) const {
    return std::find(entrances.begin(), entrances.end(), s) != entrances.end();
  }
};

// REQUIRES: `map` is the map the bubble was found in, after the search;
// !bubble.sectors.empty()
Neighbourhood neighbourhoodOf(const FoundBubble& bubble, const SectorMap& map,
                              bool oneWayEntryMode);

// Sets the entrances of every bubble from the map, as above, on up to
// `threads` threads. Of a bubble with searchEntrances, only those sectors
// and the seed are looked at; of one without, every sector.
// REQUIRES: searchEntrances in the order of the bubble's sectors
void findEntrances(std::vector<FoundBubble>& bubbles, const SectorMap& map, bool oneWayEntryMode,
                   unsigned threads = 1);

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_NEIGHBOURHOOD_H_
