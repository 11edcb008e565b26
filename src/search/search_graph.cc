#include "search/search_graph.h"

namespace bubblefinder {

// Why breadth-first: docs/design.md, "Places".
void SearchGraph::numberPlaces(const SectorMap& map, uint32_t n, Layout& layout) {
  layout.placeOf.assign(size_t{n} + 1, kNoPlace);
  layout.sectorAt.assign(size_t{n} + 1, 0);
  uint32_t placed = 0;
  uint32_t visited = 0;  // layout.sectorAt[1..visited] have had their warps walked
  auto place = [&](uint16_t sectorNumber) {
    if (layout.placeOf[sectorNumber] != kNoPlace) return;
    layout.placeOf[sectorNumber] = Place{static_cast<uint16_t>(++placed)};
    layout.sectorAt[placed] = sectorNumber;
  };
  for (uint32_t start = 1; start <= n; ++start) {
    place(static_cast<uint16_t>(start));
    while (visited < placed) {
      const SectorRecord& sector = map.sector(layout.sectorAt[++visited]);
      // The outgoing warps alone, which lie in the record: a sector into
      // which no warp leads is placed when the numbering comes to it.
      for (const WarpEntry& warp : sector.outWarps()) place(warp.sector);
    }
  }
}

SearchGraph::SearchGraph(const SectorMap& map, const SearchSettings& settings)
    : records_(size_t{settings.totalSectors} + 1, Record{}) {
  const uint32_t n = settings.totalSectors;
  const auto built = std::make_shared<Layout>();
  layout_ = built;
  Layout& layout = *built;
  layout.outTargets.resize(size_t{n} + 1);
  layout.incoming.resize(size_t{n} + 1, Incoming{});
  const bool exploredOnly = settings.exploredOnly != 0;
  numberPlaces(map, n, layout);
  // The neighbour test, by sector number: whether a sector may be the target
  // of an expanded sector's warp.
  std::vector<bool> hasData(size_t{n} + 1, false);
  size_t totalIn = 0;
  for (uint32_t s = 1; s <= n; ++s) {
    const SectorRecord& sector = map.sector(static_cast<uint16_t>(s));
    hasData[s] = exploredOnly ? sector.explored != 0 : sector.outCount() >= 1;
    totalIn += sector.inCount();
  }
  // Whether each place passes the data tests, before the records that
  // mark their slots for it. The map is read in sector order, in which its
  // records lie in memory.
  std::vector<bool> dataOkAt(size_t{n} + 1, false);
  for (uint32_t s = 1; s <= n; ++s) {
    const SectorRecord& sector = map.sector(static_cast<uint16_t>(s));
    const bool explored = sector.explored != 0;
    bool dataOk = exploredOnly ? explored : (sector.outCount() >= 1 || explored);
    for (const WarpEntry& warp : sector.outWarps()) dataOk = dataOk && hasData[warp.sector];
    dataOkAt[layout.placeOf[s].index] = dataOk;
  }

  layout.inSources.reserve(totalIn);
  layout.inOneWay.reserve(totalIn);
  for (uint32_t s = 1; s <= n; ++s) {
    const SectorRecord& sector = map.sector(static_cast<uint16_t>(s));
    const Place place = layout.placeOf[s];
    Record& record = records_[place.index];
    Info fields;
    uint32_t slots = 0;
    for (const WarpEntry& warp : sector.outWarps()) {
      const Place target = layout.placeOf[warp.sector];
      layout.outTargets[s][fields.outCount++] = target;
      if (warp.oneWay == 0) record.takenIn[slots++] = target;
    }
    fields.twoWayOutCount = slots;

    Incoming incoming{static_cast<uint32_t>(layout.inSources.size()),
                      static_cast<uint16_t>(sector.inCount()), 0};
    for (const bool other : {true, false}) {
      for (const WarpEntry& warp : map.inWarps(static_cast<uint16_t>(s))) {
        // With the one-way marks in place, a source has a warp back exactly
        // when its entry is two-way and this sector has outgoing warps.
        const bool warpBack = warp.oneWay == 0 && sector.outCount() >= 1;
        if (warpBack == other) continue;
        layout.inSources.push_back(layout.placeOf[warp.sector]);
        layout.inOneWay.push_back(warp.oneWay);
      }
      if (other)
        incoming.otherCount = static_cast<uint16_t>(layout.inSources.size() - incoming.begin);
    }
    layout.incoming[place.index] = incoming;
    fields.takenInCount = kSpilled;
    if (slots + incoming.otherCount <= kSlots) {
      for (const Place source : otherInSources(place)) record.takenIn[slots++] = source;
      fields.takenInCount = slots;
    }
    fields.failsDataTests = !dataOkAt[place.index];
    for (size_t k = 0; k < slots; ++k) {
      if (!dataOkAt[record.takenIn[k].index]) fields.slotsFailingData |= 1u << k;
    }
    record.info = encode(fields);
  }
}

}  // namespace bubblefinder
