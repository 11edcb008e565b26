// The bubble search: the driver that takes every sector as a seed and the
// growth step that grows and accepts each candidate.
#ifndef BUBBLEFINDER_SEARCH_BUBBLE_SEARCH_H_
#define BUBBLEFINDER_SEARCH_BUBBLE_SEARCH_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bubbles/bubble.h"
#include "bubbles/bubble_list.h"
#include "entry/settings.h"
#include "platform/console.h"
#include "search/search_graph.h"
#include "sectors/sector_map.h"

namespace bubblefinder {

// One search over a loaded, one-way-marked map. Owns the cursor state of the
// search and the working candidate; appends accepted bubbles to the found
// list it is given. The candidate lives in buffers reused from one candidate
// to the next: whether a sector is in the candidate or one of the seed's
// outside neighbours is a per-sector stamp, cleared in O(1) for each
// candidate by a new generation, so only a recorded bubble needs memory of
// its own. Sectors are handled by their places in the search graph and turned
// back into sector numbers when a bubble is recorded. Running out of memory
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

  // The candidates seeded so far.
  uint64_t candidatesSeeded() const { return candidatesSeeded_; }

 private:
  bool keyCheckStops(KeyWatch& keys) const;
  // Seeds one candidate: the seed's warp targets whose bit is set in
  // `outsideBits` go outside, the others inside. False: stop the search.
  bool seedCandidate(uint32_t outsideBits, BubbleList& found);
  // Grows the candidate, recording snapshots and the completed candidate.
  // False only when the found list was full.
  bool growCandidate(BubbleList& found);
  // Takes the sector's neighbours into the candidate; false: abandon it.
  bool expandSector(uint16_t sector);
  // Takes each sector in, in order; false at the first that is outside.
  bool takeInAll(std::span<const uint16_t> sectors);
  // False when the snapshot test met a full found list.
  bool snapshotTest(BubbleList& found);
  // Records the candidate as it stands, with the seed and the sectors from
  // `firstUnexpanded` on as its entrances, unless oneWayEntryMode asks for a
  // one-way entry that it lacks. False, printing the full-list message, when
  // the list is full.
  bool accept(size_t firstUnexpanded, BubbleList& found);
  // Whether a one-way warp from outside enters a sector of the candidate that
  // is neither the seed nor one of the sectors from `firstUnexpanded` on.
  bool hasOneWayEntry(size_t firstUnexpanded) const;

  bool addSector(uint16_t sector);
  // Takes the sector in unless it is in already. REQUIRES: it is not one of
  // the seed's outside neighbours, and there is room for one more sector.
  void takeIn(uint16_t sector) {
    const bool isNew = stamp_[sector] != memberStamp_;
    sectors_[sectorCount_] = sector;
    sectorCount_ += isNew ? 1 : 0;
    stamp_[sector] = memberStamp_;
  }
  std::span<const uint16_t> candidateSectors() const { return {sectors_.data(), sectorCount_}; }
  bool contains(uint16_t sector) const { return stamp_[sector] == memberStamp_; }
  bool isOutside(uint16_t sector) const { return stamp_[sector] == outsideStamp_; }
  void startGeneration();

  const SearchGraph graph_;
  const SearchSettings& settings_;
  Console& console_;
  const BubbleLimits& limits_;
  const size_t sizeLimit_;
  const uint16_t minSectors_;
  const uint8_t maxEntrances_;
  const bool oneWayEntryMode_;

  // The candidate: its sectors in order of entry, by their places in the
  // graph (the work list, of which the first sectorCount_ are in use), the
  // number of its one-way exits and its outside-entry mark. Every sector
  // number below is a place too, but for those of the recorded bubbles.
  std::vector<uint16_t> sectors_;
  size_t sectorCount_ = 0;
  size_t oneWayExits_ = 0;
  uint8_t outsideEntry_ = 0;
  // Scratch for recording a bubble, by sector number.
  std::vector<uint16_t> recordedSectors_;
  std::vector<uint16_t> entrances_;

  // Per sector: memberStamp_ once it has joined the current candidate,
  // outsideStamp_ while it is one of the seed's outside neighbours. Both
  // change with every candidate; a member never needs its outside mark, since
  // membership is always tested first.
  // 16 bits keep the array small enough for the cache; it is cleared once
  // every 32,767 candidates, when the stamps go round.
  std::vector<uint16_t> stamp_;
  uint16_t memberStamp_ = 1;
  uint16_t outsideStamp_ = 0;

  uint16_t seedSector_ = 0;
  uint8_t seedWarpCount_ = 0;
  size_t growPosition_ = 0;

  uint64_t candidatesSeeded_ = 0;
};

// The limits of the bubbles of a search with these settings.
BubbleLimits bubbleLimits(const SearchSettings& settings);

// The warning printed when the found list is full.
std::string fullListMessage(uint32_t maxBubbles);

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SEARCH_BUBBLE_SEARCH_H_
