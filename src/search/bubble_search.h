// The bubble search: the driver that takes every sector as a seed and the
// growth step that grows and accepts each candidate.
#ifndef BUBBLEFINDER_SEARCH_BUBBLE_SEARCH_H_
#define BUBBLEFINDER_SEARCH_BUBBLE_SEARCH_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "bubbles/bubble.h"
#include "bubbles/bubble_list.h"
#include "entry/settings.h"
#include "platform/console.h"
#include "sectors/sector_map.h"

namespace bubblefinder {

// One search over a loaded, one-way-marked map. Holds the cursor state of
// the search for its own length; reads the map and the settings, and appends
// accepted bubbles to the found list it is given. Running out of memory
// throws std::bad_alloc, leaving the found list valid.
// REQUIRES: map, settings and console outlive the search, and the limits
// outlive every bubble it finds; markOneWayWarps has run on the map.
class BubbleSearch {
 public:
  BubbleSearch(const SectorMap& map, const SearchSettings& settings, const BubbleLimits& limits,
               Console& console);

  // Walks seeds 1..totalSectors, stopping early on the space bar or a full
  // found list; the bubbles found until then stay in `found`.
  void searchBubbles(BubbleList& found);

 private:
  bool keyCheckStops(KeyWatch& keys) const;
  // Seeds one candidate: the seed's warp targets whose bit is set in
  // `outsideBits` go outside, the others inside. False: stop the search.
  bool seedCandidate(uint32_t outsideBits, BubbleList& found);
  // Grows the candidate, recording snapshots and the completed candidate.
  // False only when the found list was full.
  bool growCandidate(BubbleList& found);
  bool expandSector(uint16_t previous, uint16_t sector);
  // False when the snapshot test met a full found list.
  bool snapshotTest(BubbleList& found);
  // Records the bubble unless oneWayEntryMode asks for a one-way entry that
  // it lacks. False, printing the full-list message, when the list is full.
  bool accept(Bubble&& bubble, BubbleList& found);

  bool expandable(const SectorRecord& sector) const;
  bool neighbourHasData(const SectorRecord& sector) const;
  bool isOutside(uint16_t sector) const;

  const SectorMap& map_;
  const SearchSettings& settings_;
  Console& console_;
  const BubbleLimits& limits_;

  std::vector<uint16_t> outsideSectors;
  uint32_t seedIndex = 0;
  uint32_t neighbourIndex = 0;
  uint16_t seedSector = 0;
  uint16_t previousSector = 0;
  size_t growPosition = 0;
  size_t entrancePosition = 0;
  uint16_t currentSector = 0;
  uint8_t seedWarpCount = 0;
  uint32_t subsetLimit = 0;
  std::optional<Bubble> candidate;
  std::optional<Bubble> snapshot;
  uint32_t subsetMask = 0;
  bool candidateValid = false;
  bool growthDone = false;
};

// The limits of the bubbles of a search with these settings.
BubbleLimits bubbleLimits(const SearchSettings& settings);

// The warning printed when the found list is full.
std::string fullListMessage(uint32_t maxBubbles);

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SEARCH_BUBBLE_SEARCH_H_
