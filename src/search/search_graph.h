// SearchGraph: the loaded map laid out for the bubble search, in contiguous
// arrays, with the data tests of every sector worked out once.
#ifndef BUBBLEFINDER_SEARCH_SEARCH_GRAPH_H_
#define BUBBLEFINDER_SEARCH_SEARCH_GRAPH_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/settings.h"
#include "base/unset_allocator.h"
#include "bubbles/bubble_list.h"
#include "sectors/sector_map.h"

namespace bubblefinder {

// A sector's place in the search graph: places 1..N number the sectors in
// breadth-first order, and place 0 is no sector. A type of its own, so that
// a place is never taken for a sector number, nor the other way round.
struct Place {
  uint16_t index = 0;
  friend constexpr bool operator==(Place, Place) = default;
};
inline constexpr Place kNoPlace{0};

// A field of a search-graph record's info: `width` bits from bit `shift`.
struct InfoField {
  uint32_t shift;
  uint32_t width;

  constexpr uint32_t mask() const { return (1u << width) - 1; }
  constexpr uint32_t of(uint32_t info) const { return (info >> shift) & mask(); }
  // REQUIRES: value <= mask()
  constexpr uint32_t with(uint32_t value) const { return value << shift; }
  constexpr uint32_t end() const { return shift + width; }
};

// A read-only copy of a one-way-marked map, owned by one search, in which every
// sector has a place: places 1..N number the sectors in breadth-first order
// over their outgoing warps, so that sectors close on the map sit close in
// memory while a candidate grows. A copy shares all but the records with the
// graph it is copied from, so that searches on several threads each have
// the stamps of their own in the records of their own over one layout of
// the warps; the shared part is never written after the build, and the
// copies may be made and used on any threads. Everything the graph holds
// is by place (warp
// targets and sources too), but for outTargets(); sectorAt() and placeOf()
// translate. Place 0 is no sector: it fills the unused slots of a sector's
// record. The graph is read-only but for the stamps in its records.
//
// What expanding a sector takes in comes first, in one 16-byte record per
// sector: the targets of its two-way outgoing warps in their order, then the
// sources of its other incoming warps (one-way entries, or any source of a
// sector without outgoing warps) in theirs. The sources that are also
// targets of outgoing warps are left out: the growth takes those in with the
// outgoing warps, before it looks at the incoming ones. When the other
// sources do not fit beside the targets, the record says so (it is spilled)
// and they are read from the shared array of incoming warps instead.
// One-way outgoing warps are only counted.
//
// The data tests are worked out once per sector: an expansion fails them
// when the sector fails the expandable test or one of its outgoing targets
// fails the neighbour test, whatever else the expansion meets first, since
// either way the candidate is abandoned with nothing recorded.
// docs/design.md draws the graph for a small map.
//
// The build reads the map in three passes: each sector's data, the
// breadth-first numbering, which alone must run on one thread, and then
// each sector's record and warp lists. The two passes over independent
// sectors go through a RangeRunner when one is given, by ranges of sector
// numbers; the graph is the same either way, whatever the ranges.
// REQUIRES: markOneWayWarps has run on the map it is built from.
class SearchGraph {
 public:
  static constexpr size_t kSlots = kMaxOutWarps;
  // Beyond any size limit.
  static constexpr uint32_t kNoOnePass = 1u << 24;

  // The fields of a record's info, from bit 0 up.
  static constexpr InfoField kOutCount{0, 3};
  static constexpr InfoField kTwoWayOutCount{kOutCount.end(), 3};
  // The slots in use, which is then also the number of incoming warps, or
  // kSpilled when the other sources do not fit.
  static constexpr InfoField kTakenInCount{kTwoWayOutCount.end(), 3};
  static constexpr InfoField kFailsDataTests{kTakenInCount.end(), 1};
  // Bit k: the sector in slot k fails the data tests.
  static constexpr InfoField kSlotsFailingData{kFailsDataTests.end(), kSlots};
  static_assert(kSlotsFailingData.end() == 16, "the fields fill a record's info");
  static_assert(kOutCount.mask() >= kMaxOutWarps && kTakenInCount.mask() > kSlots);
  static constexpr uint32_t kSpilled = kTakenInCount.mask();

  // A record's info, field by field.
  struct Info {
    uint32_t outCount = 0;
    uint32_t twoWayOutCount = 0;
    uint32_t takenInCount = 0;
    bool failsDataTests = false;
    uint32_t slotsFailingData = 0;

    friend constexpr bool operator==(const Info&, const Info&) = default;
  };
  static constexpr uint16_t encode(const Info& fields) {
    return static_cast<uint16_t>(kOutCount.with(fields.outCount) |
                                 kTwoWayOutCount.with(fields.twoWayOutCount) |
                                 kTakenInCount.with(fields.takenInCount) |
                                 kFailsDataTests.with(fields.failsDataTests ? 1u : 0u) |
                                 kSlotsFailingData.with(fields.slotsFailingData));
  }
  static constexpr Info decode(uint16_t info) {
    return {kOutCount.of(info), kTwoWayOutCount.of(info), kTakenInCount.of(info),
            kFailsDataTests.of(info) != 0, kSlotsFailingData.of(info)};
  }

  // 16 bytes, four to a cache line: what an expansion reads, and the stamp
  // of the search that owns the graph, so that the line that says whether a
  // sector is in the candidate also holds what its expansion will need.
  struct Record {
    std::array<Place, kSlots> takenIn;
    // encode() of the record's Info.
    uint16_t info;
    // Scratch of the search: whatever it keeps per sector.
    uint16_t stamp;

    constexpr uint32_t outCount() const { return kOutCount.of(info); }
    constexpr uint32_t twoWayOutCount() const { return kTwoWayOutCount.of(info); }
    constexpr bool spilled() const { return takenInCount() == kSpilled; }
    constexpr uint32_t takenInCount() const { return kTakenInCount.of(info); }
    constexpr bool failsDataTests() const { return kFailsDataTests.of(info) != 0; }
    // Bit k: the sector in slot k fails the data tests.
    constexpr uint32_t slotsFailingData() const { return kSlotsFailingData.of(info); }
    // The room an expansion of the sector needs in the work list to be made
    // in one pass over its slots: enough for its outgoing warps, and for its
    // two-way targets and then all its incoming warps; kNoOnePass when the
    // sector fails the data tests or its other sources are not in the record.
    uint32_t onePassRoom() const { return kOnePassRoom[info & kOnePassBits]; }
  };
  static_assert(sizeof(Record) == 16);

  SearchGraph(const SectorMap& map, const SearchSettings& settings, const RangeRunner& runner = {});

  // The records of a copy, held apart so that a thread can have their
  // memory ready before the graph is: made by recordsFor(), they are
  // touched already, and the copy that takes them touches no fresh page.
  using Records = UnsetVector<Record>;
  static Records recordsFor(uint32_t sectorCount);
  // A copy of `graph`, as the copy constructor makes, in `room`.
  SearchGraph(const SearchGraph& graph, Records room);

  uint32_t sectorCount() const { return static_cast<uint32_t>(records_.size() - 1); }
  Place placeOf(uint16_t sectorNumber) const { return layout_->placeOf[sectorNumber]; }
  uint16_t sectorAt(Place place) const { return layout_->sectorAt[place.index]; }
  const Record& record(Place place) const { return records_[place.index]; }
  // All records by place, for the stamps of the search.
  std::span<Record> records() { return records_; }
  // Whether expanding the sector at this place passes the data tests.
  bool dataOk(Place place) const { return !records_[place.index].failsDataTests(); }
  // The places of the targets of the outgoing warps of the sector with this
  // number, in their order; the outCount of its place are in use, the others
  // are place 0. Kept in sector order, in which the search takes its seeds.
  const std::array<Place, kMaxOutWarps>& outTargets(uint16_t sectorNumber) const {
    return layout_->outTargets[sectorNumber];
  }
  // The number of incoming warps of the sector at this place.
  size_t inCount(Place place) const { return layout_->incoming[place.index].count; }
  // Every sector with a warp into the one at this place: first those that
  // are no target of its outgoing warps, then the others.
  std::span<const Place> inSources(Place place) const {
    const Incoming& in = layout_->incoming[place.index];
    return {layout_->inSources.data() + in.begin, in.count};
  }
  // The first run of inSources().
  std::span<const Place> otherInSources(Place place) const {
    const Incoming& in = layout_->incoming[place.index];
    return {layout_->inSources.data() + in.begin, in.otherCount};
  }
  // The one-way marks of inSources(), in the same order.
  std::span<const uint8_t> inOneWay(Place place) const {
    const Incoming& in = layout_->incoming[place.index];
    return {layout_->inOneWay.data() + in.begin, in.count};
  }

 private:
  // Where a sector's incoming warps lie in the shared arrays.
  struct Incoming {
    uint32_t begin;
    uint16_t count;       // a sector has at most 65,535 different sources
    uint16_t otherCount;  // of which come first, the sources of no target
  };
  // What copies of the graph share: all but the records. The build writes
  // every element of its arrays, and of the records, once.
  struct Layout {
    // By sector number.
    UnsetVector<Place> placeOf;
    UnsetVector<std::array<Place, kMaxOutWarps>> outTargets;
    // By place.
    UnsetVector<uint16_t> sectorAt;
    UnsetVector<Incoming> incoming;
    UnsetVector<Place> inSources;
    UnsetVector<uint8_t> inOneWay;
  };
  // The breadth-first numbering, over placeOf, which must be all kNoPlace,
  // and the sector numbers of each sector's targets, which outTargets holds
  // until the records' pass. Returns whether each place passes the data
  // tests. REQUIRES: flags by sector number as the sectors' pass leaves them.
  static std::vector<bool> numberPlaces(uint32_t n, std::span<const uint8_t> flags, Layout& layout);
  // Writes the records, outgoing targets and incoming warps of sectors
  // begin..end-1, whose incoming warps start at `inBegin` in the shared
  // arrays. REQUIRES: the places numbered.
  void fillSectors(const SectorMap& map, const std::vector<bool>& dataOkAt, uint32_t begin,
                   uint32_t end, uint32_t inBegin, Layout& layout);

  std::shared_ptr<const Layout> layout_;
  // By place; the graph's own.
  UnsetVector<Record> records_;
  // The fields that onePassRoom() depends on: all those below the slots.
  static constexpr uint32_t kOnePassBits = (1u << kSlotsFailingData.shift) - 1;
  // onePassRoom() for each value of those fields.
  static const std::array<uint32_t, kOnePassBits + 1> kOnePassRoom;
};

inline constexpr std::array<uint32_t, SearchGraph::kOnePassBits + 1> SearchGraph::kOnePassRoom =
    [] {
      std::array<uint32_t, kOnePassBits + 1> room{};
      for (uint32_t info = 0; info < room.size(); ++info) {
        const Info fields = decode(static_cast<uint16_t>(info));
        room[info] = fields.failsDataTests || fields.takenInCount == kSpilled
                         ? kNoOnePass
                         : std::max(fields.outCount, fields.twoWayOutCount + fields.takenInCount);
      }
      return room;
    }();

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SEARCH_SEARCH_GRAPH_H_
