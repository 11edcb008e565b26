#include "search/two_way_blocks.h"

#include <algorithm>

namespace bubblefinder {
namespace {

// A sector on the path of the depth-first walk: its place, the next of its
// two-way slots to look at, and where the walk came from.
struct Frame {
  uint16_t place;
  uint16_t parent;
  uint8_t nextSlot;
  // The slot of the parent's record that led here.
  uint8_t parentSlot;
};

// A two-way warp, by the record and slot it was met from.
struct Warp {
  uint16_t place;
  uint8_t slot;
};

}  // namespace

TwoWayBlocks::TwoWayBlocks(const SearchGraph& graph)
    : blockOf_((size_t{graph.sectorCount()} + 1) * SearchGraph::kSlots, kNoBlock),
      parentSide_(size_t{graph.sectorCount()} + 1) {
  const uint32_t n = graph.sectorCount();
  // Hopcroft and Tarjan's walk, without recursion: the order in which a
  // sector is first met, and the earliest order its subtree reaches back to,
  // both at most the number of sectors.
  std::vector<uint16_t> order(size_t{n} + 1, 0);
  std::vector<uint16_t> low(size_t{n} + 1, 0);
  std::vector<Frame> path;
  std::vector<Warp> warps;
  uint32_t nextOrder = 1;
  uint32_t nextBlock = 0;
  // Each block holds at least one two-way warp, which both its ends list.
  size_t twoWayEnds = 0;
  for (uint32_t v = 1; v <= n; ++v) {
    twoWayEnds += graph.record(Place{static_cast<uint16_t>(v)}).twoWayOutCount();
  }
  blocks_.reserve(twoWayEnds / 2 + 1);
  // The side that a sector makes by itself.
  auto itself = [&graph](uint32_t v) {
    return Side{1, static_cast<uint16_t>(
                       hasOnlyTwoWayWarps(graph.record(Place{static_cast<uint16_t>(v)})) ? 0 : 1)};
  };
  // The sectors below each sector in the walk, itself included, and those of
  // them below it in blocks that it heads.
  std::vector<Side> below(size_t{n} + 1);
  for (uint32_t v = 1; v <= n; ++v) below[v] = itself(v);
  std::vector<Side> belowOwnBlocks(size_t{n} + 1);
  std::vector<uint16_t> walked;

  // Gives the warp and its way back the block number.
  auto assign = [&](Warp warp, uint32_t block) {
    blockOf_[size_t{warp.place} * SearchGraph::kSlots + warp.slot] = block;
    const SearchGraph::Record& from = graph.record(Place{warp.place});
    const Place to = from.takenIn[warp.slot];
    const SearchGraph::Record& back = graph.record(to);
    for (size_t k = 0; k < back.twoWayOutCount(); ++k) {
      if (back.takenIn[k].index == warp.place) {
        blockOf_[size_t{to.index} * SearchGraph::kSlots + k] = block;
      }
    }
  };

  for (uint32_t root = 1; root <= n; ++root) {
    if (order[root] != 0) continue;
    order[root] = low[root] = static_cast<uint16_t>(nextOrder++);
    path.push_back({static_cast<uint16_t>(root), 0, 0, 0});
    walked.assign(1, static_cast<uint16_t>(root));
    while (!path.empty()) {
      Frame& frame = path.back();
      const uint16_t v = frame.place;
      const SearchGraph::Record& record = graph.record(Place{v});
      if (frame.nextSlot < record.twoWayOutCount()) {
        const uint8_t slot = frame.nextSlot++;
        const uint16_t w = record.takenIn[slot].index;
        // A warp to itself joins nothing; the warp back to the parent is the
        // one the walk came by (a sector lists each target once).
        if (w == v || w == frame.parent) continue;
        if (order[w] == 0) {
          warps.push_back({v, slot});
          order[w] = low[w] = static_cast<uint16_t>(nextOrder++);
          path.push_back({w, v, 0, slot});
          walked.push_back(w);
        } else if (order[w] < order[v]) {
          warps.push_back({v, slot});
          low[v] = std::min(low[v], order[w]);
        }
        // Otherwise w lies further down the walk, which met the warp from w.
        continue;
      }
      const Frame done = frame;
      path.pop_back();
      if (done.parent == 0) continue;
      const uint16_t parent = done.parent;
      low[parent] = std::min(low[parent], low[done.place]);
      below[parent] += below[done.place];
      if (low[done.place] >= order[parent]) {
        // Nothing below reaches above the parent: the warps met since the
        // one down to this sector form a block, whose side beyond the parent
        // is what lies below this sector.
        const uint32_t block = nextBlock++;
        blocks_.push_back({parent, below[done.place]});
        belowOwnBlocks[parent] += below[done.place];
        Warp warp{};
        do {
          warp = warps.back();
          warps.pop_back();
          assign(warp, block);
        } while (warp.place != parent || warp.slot != done.parentSlot);
      }
    }
    // The block that leads back joins everything but the sector itself and
    // what lies in the blocks it heads.
    const Side total = below[root];
    for (const uint16_t v : walked) {
      const Side own = itself(v);
      parentSide_[v] = {
          static_cast<uint16_t>(total.sectors - own.sectors - belowOwnBlocks[v].sectors),
          static_cast<uint16_t>(total.mixed - own.mixed - belowOwnBlocks[v].mixed)};
    }
  }
}

}  // namespace bubblefinder
