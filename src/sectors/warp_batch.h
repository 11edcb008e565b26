// WarpBatch: many warps added to a sector map in two passes, for loaders
// that read whole maps.
#ifndef BUBBLEFINDER_SECTORS_WARP_BATCH_H_
#define BUBBLEFINDER_SECTORS_WARP_BATCH_H_

#include <cstddef>
#include <cstdint>
#include <span>

#include "sectors/sector_map.h"

namespace bubblefinder {

// Adds warps to a map exactly as SectorMap::addWarp() one at a time would,
// leaving the same lists in the same order, but without a visit to a random
// record per warp: the outgoing halves go in as they come, into the records
// of the sources, which a loader reads in order; a warp only counts itself
// in a small table by its target, which stays in the processor's cache; and
// commit() adds the incoming halves, each target's record once and in
// sector order. Until then the incoming lists miss the batch's warps.
// REQUIRES: the map outlives the batch, and its warps change only through it
// from the batch's making to its commit(); sources in ascending order.
class WarpBatch {
 public:
  // Throws std::bad_alloc, the map unchanged, when its tables cannot be had.
  explicit WarpBatch(SectorMap& map);

  // As SectorMap::addWarp(): false, changing nothing, when `from` already
  // has six other outgoing warps. REQUIRES: both sectors in 1..count();
  // `from` at least the source of every earlier warp of the batch.
  bool addWarp(uint16_t from, uint16_t to) {
    if (from != lastSource_) startSource(from);
    SectorRecord& source = map_.sector(from);
    if (source.hasOutWarp(to)) return true;
    if (source.outCount_ == kMaxOutWarps) return false;
    source.outWarps_[source.outCount_++] = WarpEntry{to, 0};
    ++map_.batchIn_[to];
    return true;
  }

  // Adds the warps from `from` to each of `targets` that is not 0, in
  // order, as addWarp() each, when `from` has no warp yet: the common case
  // of a loader's record, without a branch per warp. Returns false, changing
  // nothing, when `from` already has warps; addWarp() then adds them.
  // REQUIRES: as addWarp() for each target that is not 0.
  bool addAllWarps(uint16_t from, std::span<const uint16_t, kMaxOutWarps> targets) {
    if (from != lastSource_) startSource(from);
    SectorRecord& source = map_.sector(from);
    if (source.outCount_ != 0) return false;
    uint32_t* in = map_.batchIn_.data();
    size_t count = 0;
    for (size_t k = 0; k < kMaxOutWarps; ++k) {
      const uint16_t to = targets[k];
      bool kept = to != 0;
      for (size_t j = 0; j < k; ++j) kept &= targets[j] != to;
      // Written either way, and counted only when kept: a slot past the
      // count is not a warp, and in[0] no sector's count.
      source.outWarps_[count] = WarpEntry{to, 0};
      count += kept;
      in[to] += kept;
    }
    source.outCount_ = static_cast<uint8_t>(count);
    if (count < kMaxOutWarps) source.outWarps_[count] = WarpEntry{};
    return true;
  }

  // Adds the incoming halves of the batch's warps, which ends the batch.
  // Throws std::bad_alloc with the batch's warps taken out again, the map
  // as it was before the batch. REQUIRES: called once, the batch's last call.
  void commit();

 private:
  // Notes where the new warps of `from` begin, and that the sources passed
  // over have none.
  void startSource(uint16_t from);

  SectorMap& map_;
  // The first and the last source of the batch's warps; 0 when it has none.
  uint32_t firstSource_ = 0;
  uint32_t lastSource_ = 0;
};

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SECTORS_WARP_BATCH_H_
