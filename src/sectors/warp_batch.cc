#include "sectors/warp_batch.h"

#include <algorithm>
#include <new>

namespace bubblefinder {

WarpBatch::WarpBatch(SectorMap& map) : map_(map) {
  const size_t size = size_t{map.count()} + 1;
  map.batchIn_.assign(size, 0);
  map.batchOutFrom_.resize(size);
}

void WarpBatch::startSource(uint16_t from) {
  if (firstSource_ == 0) {
    firstSource_ = from;
  } else {
    uint8_t* outFrom = map_.batchOutFrom_.data();
    std::fill(outFrom + lastSource_ + 1, outFrom + from, static_cast<uint8_t>(kMaxOutWarps));
  }
  lastSource_ = from;
  map_.batchOutFrom_[from] = map_.sector(from).outCount_;
}

void WarpBatch::commit() {
  if (firstSource_ == 0) return;
  const uint32_t n = map_.count();
  UnsetVector<uint32_t>& in = map_.batchIn_;
  UnsetVector<WarpEntry>& store = map_.inStore_;
  // The room the lists that outgrow theirs move into, at the end of the
  // store, had first: a failure then finds the incoming lists unchanged.
  size_t moved = 0;
  for (uint32_t t = 1; t <= n; ++t) {
    if (in[t] == 0) continue;
    const uint32_t count = map_.table_[t - 1].inCount_;
    const uint32_t total = count + in[t];
    if (total > SectorMap::roomFor(count)) moved += SectorMap::roomFor(total);
  }
  try {
    store.resize(store.size() + moved);
  } catch (const std::bad_alloc&) {
    for (uint32_t s = firstSource_; s <= lastSource_; ++s) {
      SectorRecord& source = map_.table_[s - 1];
      const uint8_t before = map_.batchOutFrom_[s];
      if (before >= source.outCount_) continue;
      std::fill(source.outWarps_.begin() + before, source.outWarps_.begin() + source.outCount_,
                WarpEntry{});
      source.outCount_ = before;
    }
    firstSource_ = lastSource_ = 0;
    throw;
  }
  // Each target's new count and room, and where its first new entry goes.
  size_t end = store.size() - moved;
  for (uint32_t t = 1; t <= n; ++t) {
    if (in[t] == 0) continue;
    SectorRecord& target = map_.table_[t - 1];
    const uint32_t count = target.inCount_;
    const uint32_t total = count + in[t];
    if (total > SectorMap::roomFor(count)) {
      std::copy_n(store.data() + target.inBegin_, count, store.data() + end);
      target.inBegin_ = static_cast<uint32_t>(end);
      end += SectorMap::roomFor(total);
    }
    in[t] = target.inBegin_ + count;
    target.inCount_ = static_cast<uint16_t>(total);
  }
  // The entries themselves, in the order of their warps.
  for (uint32_t s = firstSource_; s <= lastSource_; ++s) {
    const SectorRecord& source = map_.table_[s - 1];
    for (size_t k = map_.batchOutFrom_[s]; k < source.outCount_; ++k) {
      store[in[source.outWarps_[k].sector]++] = WarpEntry{static_cast<uint16_t>(s), 0};
    }
  }
  firstSource_ = lastSource_ = 0;
}

}  // namespace bubblefinder
