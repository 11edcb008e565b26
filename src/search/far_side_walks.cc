/*
 * Picks out the sectors at which a growth may be cut short, and stores the walks made beyond them
 * for all searches to share. The constructor settles once which sectors qualify and gives them a
 * run of empty pointers, one per two-way slot. Searches fill these later through keep(), where a
 * mutex makes the first walk stored for a slot the one that stays.
 */
#include "search/far_side_walks.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace bubblefinder {

FarSideWalks::FarSideWalks(const SearchGraph& graph, size_t sizeLimit, uint8_t maxEntrances,
                           size_t mostSmallSteps)
    : blocks_(graph),
      sizeLimit_(sizeLimit),
      maxEntrances_(maxEntrances),
      mostSmallSteps_(mostSmallSteps),
      mayCut_(size_t{graph.sectorCount()} + 1, false),
      walkIndex_(size_t{graph.sectorCount()} + 1, 0) {
  const size_t leastFarSide = sizeLimit / 2;
  uint32_t walkCount = 0;
  for (uint32_t p = 1; p <= graph.sectorCount(); ++p) {
    const Place place{static_cast<uint16_t>(p)};
    const SearchGraph::Record& record = graph.record(place);
    if (!TwoWayBlocks::hasOnlyTwoWayWarps(record) || record.twoWayOutCount() < 3) continue;
    // Each block's side, and how many sectors there have other warps.
    std::array<uint32_t, SearchGraph::kSlots> blocks{};
    std::array<uint32_t, SearchGraph::kSlots> sides{};
    std::array<uint32_t, SearchGraph::kSlots> mixed{};
    size_t blockCount = 0;
    uint32_t allSides = 0;
    uint32_t allMixed = 0;
    for (size_t k = 0; k < record.twoWayOutCount(); ++k) {
      const uint32_t block = blocks_.blockOf(place, k);
      const auto known = blocks.begin() + static_cast<std::ptrdiff_t>(blockCount);
      // Two warps into one block lead to the same side, which must be added to the sums once.
      if (block == TwoWayBlocks::kNoBlock || std::find(blocks.begin(), known, block) != known) {
        continue;
      }
      blocks[blockCount] = block;
      sides[blockCount] = blocks_.sideSize(place, k);
      mixed[blockCount] = blocks_.mixedOnSide(place, k);
      allSides += sides[blockCount];
      allMixed += mixed[blockCount];
      ++blockCount;
    }
    // Block b is tried as the near side: the others must hold no mixed sector and together reach
    // half the limit. With a limit of 40 and sides of 1 and 20, coming from the side of 1 leaves
    // 20, just enough.
    for (size_t b = 0; b < blockCount && blockCount >= 2; ++b) {
      if (allMixed == mixed[b] && allSides - sides[b] >= leastFarSide) mayCut_[p] = true;
    }
    if (mayCut_[p]) {
      walkIndex_[p] = walkCount;
      walkCount += record.twoWayOutCount();
      anyMayCut_ = true;
    }
  }
  walks_ = std::make_unique<std::atomic<const Walk*>[]>(walkCount);
}

const FarSideWalks::Walk& FarSideWalks::keep(Place place, size_t nearSlot, Walk made) const {
  std::atomic<const Walk*>& slot = walks_[walkIndex_[place.index] + nearSlot];
  Keeping& keeping = *keeping_;
  const std::lock_guard<std::mutex> guard(keeping.lock);
  if (const Walk* kept = slot.load(std::memory_order_relaxed)) return *kept;
  const size_t keptSteps = keeping.smallSteps.load(std::memory_order_relaxed);
  // A walk too big for the remaining room is replaced by an empty, unusable one, so the slot is
  // still filled and the walk is not made again. With room for 30 steps and 21 kept, a walk of 10
  // is dropped.
  if (made.smallSteps.size() > mostSmallSteps_ - keptSteps) made = Walk{};
  keeping.walks.push_back(std::make_unique<const Walk>(std::move(made)));
  const Walk& walk = *keeping.walks.back();
  keeping.smallSteps.store(keptSteps + walk.smallSteps.size(), std::memory_order_relaxed);
  // Stored last, with release order, so that a thread that acquires the pointer sees a finished
  // walk. The walk has its own allocation, so its address survives growth of the vector.
  slot.store(&walk, std::memory_order_release);
  return walk;
}

}  // namespace bubblefinder
