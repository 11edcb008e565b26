#include "search/search_graph.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <utility>

#include "base/range_runner.h"

namespace bubblefinder {
namespace {

// How many places ahead the numbering fetches the targets of the sector it
// will walk: places shuffle the sectors, and the walk would otherwise wait
// for each sector's targets in turn.
constexpr uint32_t kFetchAhead = 16;

// A sector's flags, from the sectors' pass. kHasData: it passes the
// neighbour test, so it may be the target of an expanded sector's warp.
// kOwnDataOk: it passes its own part of the expandable test.
constexpr uint8_t kHasData = 1;
constexpr uint8_t kOwnDataOk = 2;

// The sectors' pass counts incoming warps in runs of this many sectors:
// a range of the records' pass finds where its own start from the runs
// before it and the sectors of its first run.
constexpr uint32_t kInRun = 1024;

// Asks the processor to fetch the line at `address`. Changes nothing.
void prefetch([[maybe_unused]] const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#endif
}

}  // namespace

// Why breadth-first: docs/design.md, "Places". The walk reads only the
// compact arrays of the sectors' pass, and works out each sector's data
// tests when it comes to it, with its targets at hand. It places without a
// branch on whether a target is new, which would go either way at random.
std::vector<bool> SearchGraph::numberPlaces(uint32_t n, std::span<const uint8_t> flags,
                                            Layout& layout) {
  std::vector<bool> dataOkAt(size_t{n} + 1, false);
  Place* const placeOf = layout.placeOf.data();
  uint16_t* const sectorAt = layout.sectorAt.data();
  // The sector numbers of each sector's targets, until the records' pass.
  const std::array<Place, kMaxOutWarps>* const targetSectors = layout.outTargets.data();
  uint32_t placed = 0;
  uint32_t visited = 0;  // sectorAt[1..visited] have had their warps walked
  auto place = [&](uint16_t sectorNumber) {
    const uint16_t known = placeOf[sectorNumber].index;
    const uint32_t next = placed + 1;
    // Kept only if the sector is new; one past the last place otherwise.
    sectorAt[next] = sectorNumber;
    const bool isNew = known == 0;
    placeOf[sectorNumber].index = static_cast<uint16_t>(isNew ? next : known);
    placed += isNew ? 1 : 0;
  };
  for (uint32_t start = 1; start <= n; ++start) {
    place(static_cast<uint16_t>(start));
    while (visited < placed) {
      ++visited;
      if (visited + kFetchAhead <= placed) {
        prefetch(&targetSectors[sectorAt[visited + kFetchAhead]]);
      }
      const uint16_t s = sectorAt[visited];
      bool dataOk = (flags[s] & kOwnDataOk) != 0;
      // The outgoing warps alone: a sector into which no warp leads is
      // placed when the numbering comes to it. Sector numbers start at 1.
      for (const Place target : targetSectors[s]) {
        if (target == kNoPlace) break;
        place(target.index);
        dataOk &= (flags[target.index] & kHasData) != 0;
      }
      dataOkAt[visited] = dataOk;
    }
  }
  return dataOkAt;
}

void SearchGraph::fillSectors(const SectorMap& map, const std::vector<bool>& dataOkAt,
                              uint32_t begin, uint32_t end, uint32_t inBegin, Layout& layout) {
  const Place* const placeOf = layout.placeOf.data();
  uint32_t nextIn = inBegin;
  for (uint32_t s = begin; s < end; ++s) {
    const SectorRecord& sector = map.sector(static_cast<uint16_t>(s));
    Record record{};
    Info fields;
    uint32_t slots = 0;
    std::array<Place, kMaxOutWarps> targets{};
    for (const WarpEntry& warp : sector.outWarps()) {
      const Place target = placeOf[warp.sector];
      targets[fields.outCount++] = target;
      if (warp.oneWay == 0) record.takenIn[slots++] = target;
    }
    layout.outTargets[s] = targets;
    fields.twoWayOutCount = slots;

    Incoming incoming{nextIn, static_cast<uint16_t>(sector.inCount()), 0};
    const std::span<const WarpEntry> inWarps = map.inWarps(static_cast<uint16_t>(s));
    for (const bool other : {true, false}) {
      for (const WarpEntry& warp : inWarps) {
        // With the one-way marks in place, a source has a warp back exactly
        // when its entry is two-way and this sector has outgoing warps.
        const bool warpBack = warp.oneWay == 0 && sector.outCount() >= 1;
        if (warpBack == other) continue;
        layout.inSources[nextIn] = placeOf[warp.sector];
        layout.inOneWay[nextIn] = warp.oneWay;
        ++nextIn;
      }
      if (other) incoming.otherCount = static_cast<uint16_t>(nextIn - incoming.begin);
    }
    const Place place = placeOf[s];
    layout.incoming[place.index] = incoming;
    fields.takenInCount = kSpilled;
    if (slots + incoming.otherCount <= kSlots) {
      for (uint32_t k = 0; k < incoming.otherCount; ++k) {
        record.takenIn[slots++] = layout.inSources[incoming.begin + k];
      }
      fields.takenInCount = slots;
    }
    fields.failsDataTests = !dataOkAt[place.index];
    for (size_t k = 0; k < slots; ++k) {
      if (!dataOkAt[record.takenIn[k].index]) fields.slotsFailingData |= 1u << k;
    }
    record.info = encode(fields);
    records_[place.index] = record;
  }
}

SearchGraph::SearchGraph(const SectorMap& map, const SearchSettings& settings,
                         const RangeRunner& runner) {
  const uint32_t n = settings.totalSectors;
  const auto built = std::make_shared<Layout>();
  layout_ = built;
  Layout& layout = *built;
  // Left unset, and so untouched, until the passes write them: the pages
  // are first touched on the runner's threads. One more place than there
  // are sectors for the numbering's writes past the last.
  records_.resize(size_t{n} + 1);
  layout.placeOf.resize(size_t{n} + 1);
  layout.sectorAt.resize(size_t{n} + 2);
  layout.outTargets.resize(size_t{n} + 1);
  layout.incoming.resize(size_t{n} + 1);
  records_[0] = Record{};
  layout.placeOf[0] = kNoPlace;
  layout.sectorAt[0] = 0;
  layout.outTargets[0] = {};
  layout.incoming[0] = Incoming{};

  // The sectors' pass, in sector order, in which the map's records lie in
  // memory: each sector's flags and its targets' sector numbers for the
  // numbering, and its incoming warps counted, run by run. It also clears
  // placeOf for the numbering and touches the pages of sectorAt, which the
  // numbering writes.
  const bool exploredOnly = settings.exploredOnly != 0;
  UnsetVector<uint8_t> flags(size_t{n} + 1);
  flags[0] = 0;
  std::vector<std::atomic<uint32_t>> inOfRun(size_t{n} / kInRun + 1);
  runByRanges(runner, n, [&](size_t begin, size_t end) {
    uint32_t inCount = 0;
    for (size_t s = begin + 1; s <= end; ++s) {
      const SectorRecord& sector = map.sector(static_cast<uint16_t>(s));
      const bool explored = sector.explored != 0;
      const bool hasData = exploredOnly ? explored : sector.outCount() >= 1;
      // With explored-only, explored; without, outgoing warps or explored.
      const bool ownDataOk = hasData || explored;
      flags[s] = static_cast<uint8_t>((hasData ? kHasData : 0) | (ownDataOk ? kOwnDataOk : 0));
      std::array<Place, kMaxOutWarps> targets{};
      for (size_t k = 0; k < sector.outCount(); ++k)
        targets[k] = Place{sector.outWarps()[k].sector};
      layout.outTargets[s] = targets;
      layout.placeOf[s] = kNoPlace;
      layout.sectorAt[s] = 0;
      inCount += static_cast<uint32_t>(sector.inCount());
      if (s % kInRun == kInRun - 1 || s == end) {
        inOfRun[s / kInRun].fetch_add(inCount, std::memory_order_relaxed);
        inCount = 0;
      }
    }
  });
  const std::vector<bool> dataOkAt = numberPlaces(n, flags, layout);

  // The records' pass, in sector order too: where the incoming warps of
  // each run of sectors start, and then each sector on its own.
  std::vector<uint32_t> inBeforeRun(inOfRun.size());
  uint32_t totalIn = 0;
  for (size_t r = 0; r < inBeforeRun.size(); ++r) {
    inBeforeRun[r] = totalIn;
    totalIn += inOfRun[r].load(std::memory_order_relaxed);
  }
  layout.inSources.resize(totalIn);
  layout.inOneWay.resize(totalIn);
  runByRanges(runner, n, [&](size_t begin, size_t end) {
    const auto first = static_cast<uint32_t>(begin + 1);
    uint32_t inBegin = inBeforeRun[first / kInRun];
    for (uint32_t s = std::max(first - first % kInRun, 1u); s < first; ++s) {
      inBegin += static_cast<uint32_t>(map.sector(static_cast<uint16_t>(s)).inCount());
    }
    fillSectors(map, dataOkAt, first, static_cast<uint32_t>(end + 1), inBegin, layout);
  });
}

SearchGraph::Records SearchGraph::recordsFor(uint32_t sectorCount) {
  Records room(size_t{sectorCount} + 1);
  std::fill(room.begin(), room.end(), Record{});
  return room;
}

SearchGraph::SearchGraph(const SearchGraph& graph, Records room)
    : layout_(graph.layout_), records_(std::move(room)) {
  records_.assign(graph.records_.begin(), graph.records_.end());
}

}  // namespace bubblefinder
