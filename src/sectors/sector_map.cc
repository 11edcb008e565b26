#include "sectors/sector_map.h"

#include <algorithm>
#include <new>

namespace bubblefinder {
namespace {

bool listed(std::span<const WarpEntry> list, uint16_t sector) {
  return std::any_of(list.begin(), list.end(),
                     [sector](const WarpEntry& e) { return e.sector == sector; });
}

const RangeRunner kOneThread;

}  // namespace

bool SectorMap::hasInWarp(uint16_t s, uint16_t source) const { return listed(inWarps(s), source); }

SectorMap::SectorMap() { resize(1); }

bool SectorMap::resize(uint16_t n, const RangeRunner& runner) {
  const size_t room = size_t{n} * kInRoom;
  // Only a table new to the map is written by ranges: its pages are had
  // where they are first written, which is worth spreading, whereas a map
  // that reuses its memory finds it ready and is written fastest in one
  // pass on this thread.
  const RangeRunner& writer = n > table_.capacity() ? runner : kOneThread;
  // A larger map is made afresh rather than grown, so that the old one's
  // memory is given back before the new one's is asked for.
  if (n > table_.capacity()) UnsetVector<SectorRecord>().swap(table_);
  if (room > inStore_.capacity()) UnsetVector<WarpEntry>().swap(inStore_);
  if (n >= batchIn_.capacity()) {
    UnsetVector<uint32_t>().swap(batchIn_);
    UnsetVector<uint8_t>().swap(batchOutFrom_);
  }
  try {
    table_.clear();
    table_.resize(n);
    batchIn_.clear();
    batchIn_.resize(size_t{n} + 1);
    batchOutFrom_.clear();
    batchOutFrom_.resize(size_t{n} + 1);
    // Half as much again for the sectors that outgrow their room: the store
    // then grows in place, never copied into fresh memory while a map
    // loads, and what is not needed is never touched.
    inStore_.reserve(room + room / 2);
    inStore_.clear();
    inStore_.resize(room);
  } catch (const std::bad_alloc&) {
    UnsetVector<SectorRecord>().swap(table_);
    UnsetVector<WarpEntry>().swap(inStore_);
    UnsetVector<uint32_t>().swap(batchIn_);
    UnsetVector<uint8_t>().swap(batchOutFrom_);
    return false;
  }
  runByRanges(writer, n, [this](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      table_[i] = SectorRecord{};
      table_[i].inBegin_ = static_cast<uint32_t>(i * kInRoom);
    }
    // The store's entries and the batch's tables are written before they
    // are read: only their pages are had here, one write each, on the
    // thread of their sectors.
    touchPages(inStore_.data(), begin * kInRoom, end * kInRoom);
    touchPages(batchIn_.data(), begin, end);
    touchPages(batchOutFrom_.data(), begin, end);
  });
  return true;
}

void SectorMap::makeInRoom(SectorRecord& to) {
  if (!inRoomFull(to.inCount_)) return;
  const size_t begin = inStore_.size();
  // Grows the store first, so that a failure leaves everything as it was.
  inStore_.resize(begin + 2 * size_t{to.inCount_});
  std::copy_n(inStore_.data() + to.inBegin_, to.inCount_, inStore_.data() + begin);
  to.inBegin_ = static_cast<uint32_t>(begin);
}

bool SectorMap::addWarp(uint16_t from, uint16_t to) {
  SectorRecord& source = sector(from);
  if (source.hasOutWarp(to)) return true;
  if (source.outCount() == kMaxOutWarps) return false;
  // The incoming list is the only half that may need memory: make its room
  // first, so that a failure leaves both halves as they were. No duplicate
  // scan is needed there: an incoming entry exists exactly when its
  // outgoing twin does.
  SectorRecord& target = sector(to);
  makeInRoom(target);
  source.outWarps_[source.outCount_++] = WarpEntry{to, 0};
  inStore_[target.inBegin_ + target.inCount_++] = WarpEntry{from, 0};
  return true;
}

}  // namespace bubblefinder
