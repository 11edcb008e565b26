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

// A read-only copy of a one-way-marked map, owned by one search. Sector s is
// at index s. The incoming warps of all sectors share one array, and what the
// growth step reads of a warp's far end (whether it has data) is a byte array
// of its own, small enough to stay in the cache.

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

  std::vector<Sector> sectors_;
  std::vector<uint8_t> hasData_;
  std::vector<uint16_t> inSources_;
  std::vector<uint8_t> inOneWay_;
};

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SEARCH_SEARCH_GRAPH_H_
