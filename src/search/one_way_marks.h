// The preparation pass of the search: marks every warp entry of the map as
// one-way or two-way.
#ifndef BUBBLEFINDER_SEARCH_ONE_WAY_MARKS_H_
#define BUBBLEFINDER_SEARCH_ONE_WAY_MARKS_H_

#include <cstdint>

#include "base/range_runner.h"
#include "sectors/sector_map.h"

namespace bubblefinder {

// An outgoing warp is one-way when its target has no warp back; an incoming
// warp is one-way when the sector has no warp back to its source, unless the
// sector has no outgoing warps at all (a sector without data), whose incoming
// marks are left as they are. Running it twice gives the same marks. Each
// sector's marks are its own entries' (its outgoing warps and its incoming
// list), so `runner`, when set, may take the sectors by ranges on threads.
// REQUIRES: map.count() == totalSectors
void markOneWayWarps(SectorMap& map, uint16_t totalSectors, const RangeRunner& runner = {});

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SEARCH_ONE_WAY_MARKS_H_
