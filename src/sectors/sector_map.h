// The sector map: sectors 1..N, each with its outgoing warps (at most six),
// its incoming warps and its explored flag.
#ifndef BUBBLEFINDER_SECTORS_SECTOR_MAP_H_
#define BUBBLEFINDER_SECTORS_SECTOR_MAP_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/range_runner.h"
#include "base/unset_allocator.h"

namespace bubblefinder {

inline constexpr size_t kMaxOutWarps = 6;

// One entry of a warp list: the sector at the other end and the one-way mark
// that the search's preparation pass sets (loaders always add 0).
struct WarpEntry {
  uint16_t sector = 0;
  uint8_t oneWay = 0;
};

// The data of one sector held in its record: its outgoing warps and its
// explored flag, and how many incoming warps it has. The incoming entries
// themselves lie in the map's shared store (SectorMap::inWarps). Entries of
// a list are distinct by sector and stand in the order they were added. The
// incoming count is as wide as the list can be, so it stays consistent
// beyond 255 entries.
class SectorRecord {
 public:
  std::span<const WarpEntry> outWarps() const { return {outWarps_.data(), outCount_}; }
  std::span<WarpEntry> outWarps() { return {outWarps_.data(), outCount_}; }
  uint8_t outCount() const { return outCount_; }
  size_t inCount() const { return inCount_; }

  bool hasOutWarp(uint16_t sector) const {
    for (size_t k = 0; k < outCount_; ++k) {
      if (outWarps_[k].sector == sector) return true;
    }
    return false;
  }

  uint8_t explored = 0;

 private:
  // Warps are added only by SectorMap::addWarp, both halves together, or
  // by a WarpBatch, which adds the same halves in two passes.
  friend class SectorMap;
  friend class WarpBatch;

  // In this order the record takes 32 bytes, two to a cache line.
  uint8_t outCount_ = 0;
  std::array<WarpEntry, kMaxOutWarps> outWarps_{};
  // The incoming entries: inCount_ of them from inBegin_ on in the map's
  // store. A sector has at most one entry for each of the 65,535 sectors.
  uint16_t inCount_ = 0;
  uint32_t inBegin_ = 0;
};
static_assert(sizeof(SectorRecord) == 32);

// The map of the whole universe. The process has one, owned by its
// BubbleFinder; every run empties and re-sizes it before loading.
//
// Every sector's record lies in one table, and every incoming entry in one
// store beside it, where each sector starts with room for as many entries
// as it may have outgoing warps: on average a sector has no more incoming
// warps than that, so a map loads without an allocation per sector, and a
// sector with more moves its entries to the end of the store, into twice
// the room: a sector with n entries has roomFor(n) of it. The table and
// the store keep their memory from one run to the next, which the next run
// of the same size reuses, and so do the tables of a WarpBatch.
class SectorMap {
 public:
  // A map of one empty sector (or none, if even that cannot be had).
  SectorMap();

  // Discards every sector and makes n empty ones. Returns false, leaving no
  // sector at all, when the table cannot be had. When the map needs new
  // memory for them, the new sectors are written by ranges through `runner`
  // (if one is given), so that the memory is first touched on its threads.
  bool resize(uint16_t n, const RangeRunner& runner = {});

  uint16_t count() const { return static_cast<uint16_t>(table_.size()); }
  // REQUIRES: 1 <= s <= count()
  SectorRecord& sector(uint16_t s) { return table_[s - 1u]; }
  const SectorRecord& sector(uint16_t s) const { return table_[s - 1u]; }

  // The incoming warps of sector s, in the order they were added: one entry
  // for each sector with a warp into s. Valid until the next addWarp() or
  // resize(). REQUIRES: 1 <= s <= count()
  std::span<const WarpEntry> inWarps(uint16_t s) const {
    const SectorRecord& r = sector(s);
    return {inStore_.data() + r.inBegin_, r.inCount_};
  }
  std::span<WarpEntry> inWarps(uint16_t s) {
    const SectorRecord& r = sector(s);
    return {inStore_.data() + r.inBegin_, r.inCount_};
  }
  // Whether `source` has a warp into sector s. REQUIRES: 1 <= s <= count()
  bool hasInWarp(uint16_t s, uint16_t source) const;

  // Adds a warp from `from` to `to` as its two halves. A warp already held is
  // not added again. Returns false, changing nothing, when `from` already has
  // six other outgoing warps. Throws std::bad_alloc with nothing changed.
  // REQUIRES: both sectors in 1..count(); warps only ever added through here,
  // so that an incoming entry exists exactly when its outgoing twin does.
  bool addWarp(uint16_t from, uint16_t to);

 private:
  friend class WarpBatch;

  // Every sector's room in the store holds kInRoom entries, or twice the
  // room it had when that filled up: so it is full exactly at kInRoom times
  // a power of two entries.
  static constexpr uint32_t kInRoom = kMaxOutWarps;
  // (A power of two by its bits: std::has_single_bit counts them, which is a
  // call into the compiler's runtime on the processors the library is built
  // for.)
  static bool inRoomFull(uint32_t count) {
    const uint32_t rooms = count / kInRoom;
    return count % kInRoom == 0 && rooms != 0 && (rooms & (rooms - 1)) == 0;
  }
  // The room that a list of `count` entries has: kInRoom, or the least
  // kInRoom times a power of two that holds them.
  static uint32_t roomFor(uint32_t count) {
    uint32_t room = kInRoom;
    while (room < count) room *= 2;
    return room;
  }
  // Gives sector `to` room for one more incoming entry.
  void makeInRoom(SectorRecord& to);

  // Unset when grown: resize() writes every record, and an entry of the
  // store is read only once it holds one of a sector's incoming warps.
  UnsetVector<SectorRecord> table_;
  UnsetVector<WarpEntry> inStore_;
  // A WarpBatch's tables, by sector: its warps into the sector (then where
  // the next of them goes in the store), and the sector's outgoing count
  // before the batch. Had by resize(), each page of them written there, and
  // filled by the batch.
  UnsetVector<uint32_t> batchIn_;
  UnsetVector<uint8_t> batchOutFrom_;
};

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SECTORS_SECTOR_MAP_H_
