// The sector map: sectors 1..N, each with its outgoing warps (at most six),
// its incoming warps and its explored flag.
#ifndef BUBBLEFINDER_SECTORS_SECTOR_MAP_H_
#define BUBBLEFINDER_SECTORS_SECTOR_MAP_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace bubblefinder {

inline constexpr size_t kMaxOutWarps = 6;

// One entry of a warp list: the sector at the other end and the one-way mark
// that the search's preparation pass sets (loaders always add 0).
struct WarpEntry {
  uint16_t sector = 0;
  uint8_t oneWay = 0;
};

// The data of one sector. Entries of a list are distinct by sector and stand
// in the order they were added. The incoming list has no limit: its count is
// as wide as the list, so it stays consistent beyond 255 entries.
class SectorRecord {
 public:
  std::span<const WarpEntry> outWarps() const { return {outWarps_.data(), outCount_}; }
  std::span<WarpEntry> outWarps() { return {outWarps_.data(), outCount_}; }
  std::span<const WarpEntry> inWarps() const { return inWarps_; }
  std::span<WarpEntry> inWarps() { return inWarps_; }
  uint8_t outCount() const { return outCount_; }
  size_t inCount() const { return inWarps_.size(); }

  bool hasInWarp(uint16_t sector) const;
  bool hasOutWarp(uint16_t sector) const;

  uint8_t explored = 0;

 private:
  // Warps are added only by SectorMap::addWarp, both halves together.
  friend class SectorMap;

  std::vector<WarpEntry> inWarps_;
  std::array<WarpEntry, kMaxOutWarps> outWarps_{};
  uint8_t outCount_ = 0;
};

// The map of the whole universe. The process has one, owned by its
// BubbleFinder; every run empties and re-sizes it before loading.
class SectorMap {
 public:
  // A map of one empty sector (or none, if even that cannot be had).
  SectorMap();

  // Discards every sector and makes n empty ones. Returns false, leaving no
  // sector at all, when the table cannot be had.
  bool resize(uint16_t n);

  uint16_t count() const { return static_cast<uint16_t>(table_.size()); }
  // REQUIRES: 1 <= s <= count()
  SectorRecord& sector(uint16_t s) { return table_[s - 1u]; }
  const SectorRecord& sector(uint16_t s) const { return table_[s - 1u]; }

  // Adds a warp from `from` to `to` as its two halves. A warp already held is
  // not added again. Returns false, changing nothing, when `from` already has
  // six other outgoing warps. Throws std::bad_alloc with nothing changed.
  // REQUIRES: both sectors in 1..count(); warps only ever added through here,
  // so that an incoming entry exists exactly when its outgoing twin does.
  bool addWarp(uint16_t from, uint16_t to);

 private:
  std::vector<SectorRecord> table_;
};

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SECTORS_SECTOR_MAP_H_
