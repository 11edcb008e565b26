// SearchGraph: the loaded map laid out for the bubble search, in contiguous
// arrays, with the data tests of every sector worked out once.
#ifndef BUBBLEFINDER_SEARCH_SEARCH_GRAPH_H_
#define BUBBLEFINDER_SEARCH_SEARCH_GRAPH_H_

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "entry/settings.h"
#include "sectors/sector_map.h"

namespace bubblefinder {

// A read-only copy of a one-way-marked map, owned by one search, in which
// every sector has a place: places 1..N number the sectors in breadth-first
// order over their warps, so that sectors close on the map sit close in
// memory while a candidate grows. Everything the graph holds is by place
// (warp targets and sources too); sectorAt() and placeOf() translate. The
// incoming warps of all sectors share one array, and what the growth step
// reads of a warp's far end (whether it has data) is a byte array of its
// own, small enough to stay in the cache. Warps keep their order.
// REQUIRES: markOneWayWarps has run on the map it is built from.
class SearchGraph {
 public:
  struct Sector {
    std::array<uint16_t, kMaxOutWarps> out;
    uint8_t outCount;
    uint8_t outOneWayBits;  // bit k: outgoing warp k is one-way
    uint8_t expandable;     // passes the expandable test
    uint8_t unused;
    uint32_t inBegin;       // first incoming warp in the shared arrays
    uint32_t inCount;       // number of incoming warps
  };

  SearchGraph(const SectorMap& map, const SearchSettings& settings);

  uint32_t sectorCount() const { return static_cast<uint32_t>(sectors_.size() - 1); }
  uint16_t placeOf(uint16_t sector) const { return placeOf_[sector]; }
  uint16_t sectorAt(uint16_t place) const { return sectorAt_[place]; }
  // The sector at place s.
  const Sector& sector(uint16_t s) const { return sectors_[s]; }
  // Passes the neighbour test: may be the target of an expanded sector's warp.
  bool hasData(uint16_t s) const { return hasData_[s] != 0; }
  std::span<const uint16_t> inSources(uint16_t s) const {
    return {inSources_.data() + sectors_[s].inBegin, sectors_[s].inCount};
  }
  // The one-way marks of inSources(s), in the same order.
  std::span<const uint8_t> inOneWay(uint16_t s) const {
    return {inOneWay_.data() + sectors_[s].inBegin, sectors_[s].inCount};
  }

 private:
  void numberPlaces(const SectorMap& map, uint32_t n);

  std::vector<uint16_t> placeOf_;
  std::vector<uint16_t> sectorAt_;
  std::vector<Sector> sectors_;
  std::vector<uint8_t> hasData_;
  std::vector<uint16_t> inSources_;
  std::vector<uint8_t> inOneWay_;
};

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SEARCH_SEARCH_GRAPH_H_
