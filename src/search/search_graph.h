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
// incoming warps of all sectors share one array. The outgoing warps are held
// twice: in their order, for seeding candidates, and with the two-way ones
// first, for expanding a sector, where one-way warps are only counted.
//
// The data tests are worked out once per sector: an expansion fails them
// when the sector fails the expandable test or one of its outgoing targets
// fails the neighbour test, whatever else the expansion meets first, since
// either way the candidate is abandoned with nothing recorded.
//
// A sector's incoming warps are held in two runs: first, in their order,
// those whose source is not also a target of the sector's outgoing warps
// (one-way entries, or any source of a sector without outgoing warps), then
// the others. The growth step takes in the targets of the outgoing two-way
// warps before it looks at the incoming ones, so only the first run can hold
// a source that is not in the candidate by then.
// REQUIRES: markOneWayWarps has run on the map it is built from.
class SearchGraph {
 public:
  struct Sector {
    // The targets of the outgoing two-way warps in their order, then those
    // of the one-way warps.
    std::array<uint16_t, kMaxOutWarps> out;
    uint8_t outCount;
    uint8_t twoWayOutCount;
    uint8_t dataOk;         // its expansion passes every data test
    uint8_t unused;
    uint32_t inBegin;       // first incoming warp in the shared arrays
    uint16_t inCount;       // number of incoming warps
    uint16_t otherInCount;  // of which come from no outgoing warp's target
  };

  SearchGraph(const SectorMap& map, const SearchSettings& settings);

  uint32_t sectorCount() const { return static_cast<uint32_t>(sectors_.size() - 1); }
  uint16_t placeOf(uint16_t sector) const { return placeOf_[sector]; }
  uint16_t sectorAt(uint16_t place) const { return sectorAt_[place]; }
  // The sector at place s.
  const Sector& sector(uint16_t s) const { return sectors_[s]; }
  // The targets of the outgoing warps of the sector at place s, in their
  // order.
  const std::array<uint16_t, kMaxOutWarps>& outTargets(uint16_t s) const { return outTargets_[s]; }
  // Every sector with a warp into s, the first run first.
  std::span<const uint16_t> inSources(uint16_t s) const {
    return {inSources_.data() + sectors_[s].inBegin, sectors_[s].inCount};
  }
  // The first run: the sources of s that are no target of its outgoing warps.
  std::span<const uint16_t> otherInSources(uint16_t s) const {
    return {inSources_.data() + sectors_[s].inBegin, sectors_[s].otherInCount};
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
  std::vector<std::array<uint16_t, kMaxOutWarps>> outTargets_;
  std::vector<uint16_t> inSources_;
  std::vector<uint8_t> inOneWay_;
};

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SEARCH_SEARCH_GRAPH_H_
