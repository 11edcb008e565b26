// TwoWayCore: a core of sectors that no two sectors can part over the map's
// two-way warps, found once for a search, with a bound on what two sectors
// can cut off from it; it tells a growth when it can record nothing more.
#ifndef BUBBLEFINDER_SEARCH_TWO_WAY_CORE_H_
#define BUBBLEFINDER_SEARCH_TWO_WAY_CORE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "search/search_graph.h"

namespace bubblefinder {

// Over the two-way warps only, the core K is a set of sectors such that for
// every set F of at most two sectors, the sectors of K outside F are all
// joined by two-way paths that avoid F. It is grown from three sectors no
// two of which two others can part, taking in one at a time each sector with
// three two-way paths to three different sectors of K that share nothing but
// their start (two sectors block at most two of them). The search for those
// paths gives up after kMostVisits steps, which only keeps K smaller.
//
// The bound: no F of at most two sectors cuts off more than bound() sectors
// of the core's part of the map (its component over the two-way warps) from
// every sector of K outside F.
//
// Why a growth may then be left (docs/design.md, "The core"): take a seed s
// and C, the sectors that two-way warps join to K without passing s, with
// every two-way neighbour of s in C inside the candidate. At a snapshot with
// at most two unexpanded sectors F, no two-way warp leaves the expanded
// sectors and s into C but into F, so F parts them from what of C the
// candidate has not taken in: at least |C| + 1 - L sectors for a size limit
// L. Once an expanded sector or s lies in K, all of K outside F lies on
// their side, so that is at most bound(). When |C| + 1 - L exceeds it, no
// snapshot can follow the expansion of a sector of K, and the candidate
// cannot complete either (it would have to take in all of C).
//
// Owns a byte per place; the graph is not kept.
class TwoWayCore {
 public:
  static constexpr size_t kMostVisits = 2048;

  TwoWayCore(const SearchGraph& graph, size_t sizeLimit, size_t mostVisits = kMostVisits);

  bool inCore(Place place) const { return (byPlace_[place.index] & kInCore) != 0; }
  // Whether the candidates of a seed at this place may be left by the core:
  // its C is large enough for the size limit.
  bool decides(Place seed) const { return (byPlace_[seed.index] & kDecides) != 0; }
  // Bit k: the two-way warp in slot k of the record at `seed` leads into C,
  // so its target must be inside for the core to decide.
  // REQUIRES: decides(seed)
  uint32_t slotsIntoCore(Place seed) const { return byPlace_[seed.index] & kSlotBits; }

  // Whether any seed's candidates may be left by the core.
  bool decidesAny() const { return decidesAny_; }

  size_t size() const { return size_; }
  uint32_t bound() const { return bound_; }
  // The core's component over the two-way warps.
  uint32_t componentSize() const { return componentSize_; }

 private:
  static constexpr uint8_t kSlotBits = (1u << SearchGraph::kSlots) - 1;
  static constexpr uint8_t kDecides = 1u << 6;
  static constexpr uint8_t kInCore = 1u << 7;

  std::vector<uint8_t> byPlace_;
  size_t size_ = 0;
  bool decidesAny_ = false;
  uint32_t bound_ = 0;
  uint32_t componentSize_ = 0;
};

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SEARCH_TWO_WAY_CORE_H_
