#include "sectors/sector_map.h"

#include <algorithm>
#include <new>

namespace bubblefinder {
namespace {

bool listed(std::span<const WarpEntry> list, uint16_t sector) {
  return std::any_of(list.begin(), list.end(),
                     [sector](const WarpEntry& e) { return e.sector == sector; });
}

}  // namespace

bool SectorRecord::hasInWarp(uint16_t sector) const { return listed(inWarps(), sector); }

bool SectorRecord::hasOutWarp(uint16_t sector) const { return listed(outWarps(), sector); }

SectorMap::SectorMap() { resize(1); }

bool SectorMap::resize(uint16_t n) {
  std::vector<SectorRecord>().swap(table_);
  try {
    table_.resize(n);
  } catch (const std::bad_alloc&) {
    std::vector<SectorRecord>().swap(table_);
    return false;
  }
  return true;
}

bool SectorMap::addWarp(uint16_t from, uint16_t to) {
  SectorRecord& source = sector(from);
  if (source.hasOutWarp(to)) return true;
  if (source.outCount() == kMaxOutWarps) return false;
  // The incoming list is the only half that allocates: make its room first,
  // so that a failure leaves both halves as they were. No duplicate scan is
  // needed there: an incoming entry exists exactly when its outgoing twin does.
  std::vector<WarpEntry>& incoming = sector(to).inWarps_;
  if (incoming.size() == incoming.capacity()) {
    incoming.reserve(std::max<size_t>(2, 2 * incoming.size()));
  }
  source.outWarps_[source.outCount_++] = WarpEntry{to, 0};
  incoming.push_back(WarpEntry{from, 0});
  return true;
}

}  // namespace bubblefinder
