// hasOneWayEntry: the one-way entry rule asked of a finished bubble, for
// tests that build bubbles by hand. The search applies the same rule to the
// candidate it is growing, in its own terms.
#ifndef BUBBLEFINDER_TESTING_ONE_WAY_ENTRY_H_
#define BUBBLEFINDER_TESTING_ONE_WAY_ENTRY_H_

#include <cstddef>
#include <cstdint>

#include "bubbles/bubble.h"
#include "sectors/sector_map.h"

namespace bubblefinder::testing {

// Whether a one-way warp from outside leads into a sector of `bubble` that is
// neither the seed nor an entrance. Only bubbles marked with an outside entry
// can. REQUIRES: the map holds every sector of the bubble.
inline bool hasOneWayEntry(const Bubble& bubble, const SectorMap& map) {
  if (bubble.outsideEntry() == 0) return false;
  const auto sectors = bubble.sectors();
  for (size_t i = 1; i < sectors.size(); ++i) {
    const uint16_t sector = sectors[i];
    if (bubble.entranceCount() != 0 && bubble.isEntrance(sector)) continue;
    for (const WarpEntry& warp : map.inWarps(sector)) {
      if (warp.oneWay != 0 && !bubble.contains(warp.sector)) return true;
    }
  }
  return false;
}

}  // namespace bubblefinder::testing

#endif  // BUBBLEFINDER_TESTING_ONE_WAY_ENTRY_H_
