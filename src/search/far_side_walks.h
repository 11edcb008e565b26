// FarSideWalks: the sectors of a map whose far sides a growth may walk
// instead of growing (see FarSideGrowths), and the walks made of them so
// far, kept for all the searches of the map at once.
#ifndef BUBBLEFINDER_SEARCH_FAR_SIDE_WALKS_H_
#define BUBBLEFINDER_SEARCH_FAR_SIDE_WALKS_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "search/search_graph.h"
#include "search/two_way_blocks.h"

namespace bubblefinder {

// A sector qualifies when all its warps are two-way, at least three of
// them, in two or more blocks, and the far side of one of its blocks, all
// the others' sides, has only two-way warps and holds at least half the
// size limit: a smaller one can only end growths that took in more than the
// other half before they came to it, and its walk spares them little.
//
// A walk depends on the map, the size limit and the entrances alone, so
// each is made once for every search with these settings: by the first one
// that wants it, on its own scratch, and kept here. Its answers never
// change once kept; the store of walks is a cache, which is why keep() is
// const. Any thread may read and keep at once.
//
// Owns the blocks of the graph it was built from and the walks; the graph
// itself is not kept. REQUIRES: moved, if at all, before any search reads
// it (the searches share it through a SharedAid).
class FarSideWalks {
 public:
  // The small steps (see Walk) kept of all walks together, 8 MiB: on a map
  // where many far sides keep few sectors unexpanded for long, walks could
  // otherwise keep up to the size limit each. A walk that would pass it
  // tells nothing.
  static constexpr size_t kMostSmallSteps = size_t{1} << 20;

  // An expansion of a walk after which few enough sectors are left
  // unexpanded for a snapshot: its number t, counted from 1 (the sector's
  // own expansion), and how many sectors the walk's list then holds, the
  // sector included.
  struct SmallStep {
    uint32_t step;
    uint32_t takenIn;
  };
  // The walk of the far side of a sector, up to where every growth must
  // have failed: its small steps in order, and whether it took in the whole
  // far side, holding finalCount sectors at the end.
  struct Walk {
    bool usable = false;
    bool exhausted = false;
    uint32_t finalCount = 0;
    std::vector<SmallStep> smallSteps;
  };

  FarSideWalks(const SearchGraph& graph, size_t sizeLimit, uint8_t maxEntrances,
               size_t mostSmallSteps = kMostSmallSteps);

  // Whether any sector qualifies: without one, no growth needs to ask.
  bool anyFarSide() const { return anyMayCut_; }
  // Whether the sector at `place` qualifies.
  bool mayCut(Place place) const { return mayCut_[place.index]; }
  const TwoWayBlocks& blocks() const { return blocks_; }
  size_t sizeLimit() const { return sizeLimit_; }
  uint8_t maxEntrances() const { return maxEntrances_; }

  // The walk of the far side of the sector at `place` that lies beyond the
  // block of its two-way warp in `nearSlot`, the first slot of that block;
  // null until kept. REQUIRES: mayCut(place)
  const Walk* walk(Place place, size_t nearSlot) const {
    return walks_[walkIndex_[place.index] + nearSlot].load(std::memory_order_acquire);
  }
  // How many small steps a walk may still keep.
  size_t smallStepRoom() const {
    return mostSmallSteps_ - keeping_->smallSteps.load(std::memory_order_relaxed);
  }
  // Keeps `made` as that walk, unless another thread kept one first, and
  // gives the one kept: an unusable one if the small steps have no room for
  // it.
  const Walk& keep(Place place, size_t nearSlot, Walk made) const;

 private:
  TwoWayBlocks blocks_;
  size_t sizeLimit_;
  uint8_t maxEntrances_;
  size_t mostSmallSteps_;
  // By place.
  std::vector<bool> mayCut_;
  bool anyMayCut_ = false;
  // By place, for a sector that qualifies: where its walks begin in
  // walks_, one for each of its two-way slots.
  std::vector<uint32_t> walkIndex_;
  std::unique_ptr<std::atomic<const Walk*>[]> walks_;

  // The walks kept and the number of their small steps, written under the
  // lock.
  struct Keeping {
    std::mutex lock;
    std::vector<std::unique_ptr<const Walk>> walks;
    std::atomic<size_t> smallSteps{0};
  };
  std::unique_ptr<Keeping> keeping_ = std::make_unique<Keeping>();
};

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SEARCH_FAR_SIDE_WALKS_H_
