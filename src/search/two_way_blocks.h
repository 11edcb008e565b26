// TwoWayBlocks: the blocks (biconnected components) of the map's two-way
// warps, found once for a search in time linear in the map.
#ifndef BUBBLEFINDER_SEARCH_TWO_WAY_BLOCKS_H_
#define BUBBLEFINDER_SEARCH_TWO_WAY_BLOCKS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "search/search_graph.h"

namespace bubblefinder {

// Two two-way warps of one sector lie in one block exactly when a path of
// two-way warps joins their other ends without passing the sector. A
// candidate that puts one of those ends inside and the other outside its
// seed must therefore meet the outside one while it grows, if nothing
// abandons it before: it completes never.
//
// It also tells how many sectors lie on the far side of each such warp: in
// the part of the map that two-way warps join without the sector. A
// candidate that must take in more sectors than its size limit allows
// completes never either. And it tells how many of them have a warp that is
// not two-way: where none has, nothing but the sector joins that side to the
// rest of the map, by any warp.
//
// Owns one block number per two-way slot of every record of the graph it was
// built from, and the sizes that go with them; the graph itself is not kept.
class TwoWayBlocks {
 public:
  static constexpr uint32_t kNoBlock = UINT32_MAX;

  explicit TwoWayBlocks(const SearchGraph& graph);

  // The block of the two-way warp in slot `slot` of the record at `place`;
  // kNoBlock for a warp of the sector to itself.
  // REQUIRES: slot < the record's twoWayOutCount()
  uint32_t blockOf(Place place, size_t slot) const {
    return blockOf_[size_t{place.index} * SearchGraph::kSlots + slot];
  }

  // The number of sectors that two-way warps join to the far end of that
  // warp without passing the sector at `place` (the far end included).
  // REQUIRES: blockOf(place, slot) != kNoBlock
  uint32_t sideSize(Place place, size_t slot) const { return sideOf(place, slot).sectors; }

  // Of those sectors, the number with a warp that is not two-way (see
  // hasOnlyTwoWayWarps()). REQUIRES: blockOf(place, slot) != kNoBlock
  uint32_t mixedOnSide(Place place, size_t slot) const { return sideOf(place, slot).mixed; }

  // Whether every warp of the sector, outgoing and incoming, is two-way.
  static bool hasOnlyTwoWayWarps(const SearchGraph::Record& record) {
    return !record.spilled() && record.outCount() == record.twoWayOutCount() &&
           record.takenInCount() == record.twoWayOutCount();
  }

 private:
  // The sectors of a side, and how many of them have a warp that is not
  // two-way: fewer than the map's sectors, which fit 16 bits. Small, so
  // that the arrays of sides touch few fresh pages.
  struct Side {
    uint16_t sectors = 0;
    uint16_t mixed = 0;

    Side& operator+=(const Side& other) {
      sectors = static_cast<uint16_t>(sectors + other.sectors);
      mixed = static_cast<uint16_t>(mixed + other.mixed);
      return *this;
    }
  };
  // A block is found at its head, the sector nearest the start of the walk,
  // beyond which lies its side.
  struct Block {
    uint16_t head;
    Side side;
  };

  // The far side of the warp in that slot. REQUIRES: as sideSize()
  const Side& sideOf(Place place, size_t slot) const {
    const Block& block = blocks_[blockOf(place, slot)];
    return block.head == place.index ? block.side : parentSide_[place.index];
  }

  std::vector<uint32_t> blockOf_;
  std::vector<Block> blocks_;
  // By place: the side of the one block of the sector that leads back
  // towards the start of the walk.
  std::vector<Side> parentSide_;
};

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SEARCH_TWO_WAY_BLOCKS_H_
