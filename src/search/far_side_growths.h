// FarSideGrowths: how far a growth can still record a bubble once all that
// is left of it is a walk into a part of the map that no candidate of it has
// touched, worked out once for every candidate that comes there.
#ifndef BUBBLEFINDER_SEARCH_FAR_SIDE_GROWTHS_H_
#define BUBBLEFINDER_SEARCH_FAR_SIDE_GROWTHS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "search/far_side_walks.h"
#include "search/search_graph.h"
#include "search/two_way_blocks.h"

namespace bubblefinder {

// Take a candidate whose every sector but the last one, j, has been
// expanded, where j's warps into the candidate's side of the map all lie in
// one block of two-way warps, and the blocks of j's other warps lead to
// sectors that have two-way warps only (TwoWayBlocks::mixedOnSide() is 0).
// Nothing joins those far sides to the rest of the map but j, so neither
// the candidate, nor its seed, nor the seed's outside neighbours lie there:
// the rest of the growth is a walk of the far side from j, the same for
// every candidate that comes to j from that side. The walk is made once,
// counting the sectors taken in after each expansion. A snapshot can follow
// an expansion only while no more sectors are left unexpanded than the
// entrances allow, and only within the size limit; if the growth cannot
// complete either, because the far side is too large or holds a sector that
// fails the data tests, nothing is recorded after the last such expansion.
//
// Only a j with three or more two-way warps is looked at: a growth along a
// chain comes to the chain's end all the same, where all the candidates that
// walked the chain share one walk. And only far sides of half the size limit
// or more: a walk of a smaller one spares little (see FarSideWalks, which
// keeps the walks of all the searches of a map).
//
// Reads the graph and the walks, which must outlive it; owns the scratch of
// the walks it makes. One search's: not for several threads at once.
class FarSideGrowths {
 public:
  static constexpr size_t kNoLimit = SIZE_MAX;

  // REQUIRES: `graph` is (a copy of) the one `walks` was built from.
  FarSideGrowths(const SearchGraph& graph, const FarSideWalks& walks);

  // Whether a work list whose last sector is at `place` may be answered by
  // the functions below.
  bool mayCut(Place place) const { return walks_.mayCut(place); }

  // For a work list of `count` sectors whose only unexpanded one is the last,
  // at `last`, which is not the seed: the last position whose expansion may
  // still be followed by a recorded bubble, or kNoLimit when that cannot be
  // told here. A sector is in the candidate (the seed included) when its
  // stamp in `records` is `member`. REQUIRES: count >= 2
  size_t lastUsefulPosition(Place last, size_t count, const SearchGraph::Record* records,
                            uint16_t member);
  // The same for a candidate just seeded, whose growth is the walk from its
  // seed when the seed's outside neighbours are those of one block and all
  // its other neighbours are inside. Position 0, the seed's, means that no
  // expansion can be followed by a recorded bubble.
  size_t lastUsefulPositionOfSeed(Place seed, const SearchGraph::Record* records, uint16_t member);

 private:
  using Walk = FarSideWalks::Walk;

  // The walk beyond the block of the two-way warp in `nearSlot`, the first
  // slot of its block, made now unless it is kept.
  const Walk& walkBeyond(Place sector, size_t nearSlot);
  // The answer for a growth that has `before` sectors in its work list
  // before the walk's list.
  size_t lastUsefulPosition(const Walk& walk, size_t before) const;
  Walk walkFrom(Place sector, uint32_t nearBlock);

  const SearchGraph& graph_;
  const FarSideWalks& walks_;
  const TwoWayBlocks& blocks_;
  // Scratch of walkFrom(): the walk's list (with room for a record's slots past
  // the size limit), and by place the walk that last took the sector in.
  std::vector<Place> list_;
  std::vector<uint32_t> seenBy_;
  uint32_t walksMade_ = 0;
};

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SEARCH_FAR_SIDE_GROWTHS_H_
