// SearchGraph: the loaded map laid out for the bubble search, in contiguous
// arrays, with the data tests of every sector worked out once.
#ifndef BUBBLEFINDER_SEARCH_SEARCH_GRAPH_H_
#define BUBBLEFINDER_SEARCH_SEARCH_GRAPH_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "base/settings.h"
#include "sectors/sector_map.h"

namespace bubblefinder {

// A read-only copy of a one-way-marked map, owned by one search, in which every
// sector has a place: places 1..N number the sectors in breadth-first order
// over their outgoing warps, so that sectors close on the map sit close in
// memory while a candidate grows. Everything the graph holds is by place (warp
// targets and sources too); sectorAt() and placeOf() translate. Place 0 is no
// sector: it fills the unused slots of a sector's record. The graph is
// read-only but for the stamps in its records.
//
// What expanding a sector takes in comes first, in one 16-byte record per
// sector: the targets of its two-way outgoing warps in their order, then the
// sources of its other incoming warps (one-way entries, or any source of a
// sector without outgoing warps) in theirs. The sources that are also
// targets of outgoing warps are left out: the growth takes those in with the
// outgoing warps, before it looks at the incoming ones. When the other
// sources do not fit beside the targets, the record says so and they are
// read from the shared array of incoming warps instead. One-way outgoing
// warps are only counted.
//
// The data tests are worked out once per sector: an expansion fails them
// when the sector fails the expandable test or one of its outgoing targets
// fails the neighbour test, whatever else the expansion meets first, since
// either way the candidate is abandoned with nothing recorded.
// REQUIRES: markOneWayWarps has run on the map it is built from.
class SearchGraph {
 public:
  static constexpr size_t kSlots = kMaxOutWarps;
  // Beyond any size limit.
  static constexpr uint32_t kNoOnePass = 1u << 24;

  // 16 bytes, four to a cache line: what an expansion reads, and the stamp
  // of the search that owns the graph, so that the line that says whether a
  // sector is in the candidate also holds what its expansion will need.
  struct Sector {
    std::array<uint16_t, kSlots> takenIn;
    // Bits 0-2: outCount; 3-5: twoWayOutCount; 6-8: the slots in use, which
    // is then also the number of incoming warps, or 7 when the other sources
    // do not fit; 9: the sector fails the data tests; 10-15, bit 10 + k: the
    // sector in slot k does.
    uint16_t info;
    // Scratch of the search: whatever it keeps per sector.
    uint16_t stamp;

    constexpr uint32_t outCount() const { return info & 7u; }
    constexpr uint32_t twoWayOutCount() const { return (info >> 3) & 7u; }
    constexpr bool spilled() const { return ((info >> 6) & 7u) == 7u; }
    constexpr uint32_t takenInCount() const { return (info >> 6) & 7u; }
    constexpr bool failsDataTests() const { return ((info >> 9) & 1u) != 0; }
    // Bit k: the sector in slot k fails the data tests.
    uint32_t slotsFailingData() const { return info >> 10; }
    // The room an expansion of the sector needs in the work list to be made
    // in one pass over its slots: enough for its outgoing warps, and for its
    // two-way targets and then all its incoming warps; kNoOnePass when the
    // sector fails the data tests or its other sources are not in the record.
    uint32_t onePassRoom() const { return kOnePassRoom[info & 0x3FFu]; }
  };
  static_assert(sizeof(Sector) == 16);

  SearchGraph(const SectorMap& map, const SearchSettings& settings);

  uint32_t sectorCount() const { return static_cast<uint32_t>(sectors_.size() - 1); }
  uint16_t placeOf(uint16_t sector) const { return placeOf_[sector]; }
  uint16_t sectorAt(uint16_t place) const { return sectorAt_[place]; }
  // The sector at place s.
  const Sector& sector(uint16_t s) const { return sectors_[s]; }
  // All sectors by place, for the stamps of the search.
  std::span<Sector> sectors() { return sectors_; }
  // Whether expanding the sector at place s passes the data tests.
  bool dataOk(uint16_t s) const { return !sectors_[s].failsDataTests(); }
  // The places of the targets of the outgoing warps of sector number
  // `sector` (not a place), in their order; the outCount of its place are in
  // use, the others are place 0. Kept in sector order, in which the search
  // takes its seeds.
  const std::array<uint16_t, kMaxOutWarps>& outTargets(uint16_t sector) const {
    return outTargets_[sector];
  }
  // The number of incoming warps of s.
  size_t inCount(uint16_t s) const { return incoming_[s].count; }
  // Every sector with a warp into s: first those that are no target of its
  // outgoing warps, then the others.
  std::span<const uint16_t> inSources(uint16_t s) const {
    return {inSources_.data() + incoming_[s].begin, incoming_[s].count};
  }
  // The first run of inSources(s).
  std::span<const uint16_t> otherInSources(uint16_t s) const {
    return {inSources_.data() + incoming_[s].begin, incoming_[s].otherCount};
  }
  // The one-way marks of inSources(s), in the same order.
  std::span<const uint8_t> inOneWay(uint16_t s) const {
    return {inOneWay_.data() + incoming_[s].begin, incoming_[s].count};
  }

 private:
  void numberPlaces(const SectorMap& map, uint32_t n);

  std::vector<uint16_t> placeOf_;
  std::vector<uint16_t> sectorAt_;
  std::vector<Sector> sectors_;
  std::vector<std::array<uint16_t, kMaxOutWarps>> outTargets_;
  // Where a sector's incoming warps lie in the shared arrays.
  struct Incoming {
    uint32_t begin;
    uint16_t count;       // a sector has at most 65,535 different sources
    uint16_t otherCount;  // of which come first, the sources of no target
  };
  std::vector<Incoming> incoming_;
  std::vector<uint16_t> inSources_;
  std::vector<uint8_t> inOneWay_;

  // onePassRoom() for each value of the low ten bits of a record's info.
  static const std::array<uint32_t, 1024> kOnePassRoom;
};

inline constexpr std::array<uint32_t, 1024> SearchGraph::kOnePassRoom = [] {
  std::array<uint32_t, 1024> room{};
  for (uint32_t info = 0; info < room.size(); ++info) {
    Sector s{};
    s.info = static_cast<uint16_t>(info);
    room[info] = s.failsDataTests() || s.spilled()
                     ? kNoOnePass
                     : std::max(s.outCount(), s.twoWayOutCount() + s.takenInCount());
  }
  return room;
}();

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SEARCH_SEARCH_GRAPH_H_
