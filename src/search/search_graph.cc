#include "search/search_graph.h"

namespace bubblefinder {

void SearchGraph::numberPlaces(const SectorMap& map, uint32_t n) {
  placeOf_.assign(size_t{n} + 1, 0);
  sectorAt_.assign(size_t{n} + 1, 0);
  uint32_t placed = 0;
  uint32_t visited = 0;  // sectorAt_[1..visited] have had their warps walked
  auto place = [&](uint16_t sector) {
    if (placeOf_[sector] != 0) return;
    placeOf_[sector] = static_cast<uint16_t>(++placed);
    sectorAt_[placed] = sector;
  };
  for (uint32_t start = 1; start <= n; ++start) {
    place(static_cast<uint16_t>(start));
    while (visited < placed) {
      const SectorRecord& record = map.sector(sectorAt_[++visited]);
      // The outgoing warps alone, which lie in the record: a sector into
      // which no warp leads is placed when the numbering comes to it.
      for (const WarpEntry& warp : record.outWarps()) place(warp.sector);
    }
  }
}

SearchGraph::SearchGraph(const SectorMap& map, const SearchSettings& settings)
    : sectors_(size_t{settings.totalSectors} + 1, Sector{}),
      outTargets_(size_t{settings.totalSectors} + 1),
      incoming_(size_t{settings.totalSectors} + 1, Incoming{}) {
  const uint32_t n = settings.totalSectors;
  const bool exploredOnly = settings.exploredOnly != 0;
  numberPlaces(map, n);
  // The neighbour test: whether a sector may be the target of an expanded
  // sector's warp.
  std::vector<bool> hasData(size_t{n} + 1, false);
  size_t totalIn = 0;
  for (uint32_t s = 1; s <= n; ++s) {
    const SectorRecord& record = map.sector(static_cast<uint16_t>(s));
    hasData[s] = exploredOnly ? record.explored != 0 : record.outCount() >= 1;
    totalIn += record.inCount();
  }
  // Whether each place passes the data tests, before the records that
  // mark their slots for it. The map is read in sector order, in which its
  // records lie in memory.
  std::vector<bool> dataOkAt(size_t{n} + 1, false);
  for (uint32_t s = 1; s <= n; ++s) {
    const SectorRecord& record = map.sector(static_cast<uint16_t>(s));
    const bool explored = record.explored != 0;
    bool dataOk = exploredOnly ? explored : (record.outCount() >= 1 || explored);
    for (const WarpEntry& warp : record.outWarps()) dataOk = dataOk && hasData[warp.sector];
    dataOkAt[placeOf_[s]] = dataOk;
  }

  inSources_.reserve(totalIn);
  inOneWay_.reserve(totalIn);
  for (uint32_t s = 1; s <= n; ++s) {
    const SectorRecord& record = map.sector(static_cast<uint16_t>(s));
    const uint16_t p = placeOf_[s];
    Sector& sector = sectors_[p];
    uint32_t outCount = 0;
    uint32_t slots = 0;
    for (const WarpEntry& warp : record.outWarps()) {
      const uint16_t target = placeOf_[warp.sector];
      outTargets_[s][outCount++] = target;
      if (warp.oneWay == 0) sector.takenIn[slots++] = target;
    }
    const uint32_t twoWayOutCount = slots;

    Incoming incoming{static_cast<uint32_t>(inSources_.size()),
                      static_cast<uint16_t>(record.inCount()), 0};
    for (const bool other : {true, false}) {
      for (const WarpEntry& warp : record.inWarps()) {
        // With the one-way marks in place, a source has a warp back exactly
        // when its entry is two-way and this sector has outgoing warps.
        const bool warpBack = warp.oneWay == 0 && record.outCount() >= 1;
        if (warpBack == other) continue;
        inSources_.push_back(placeOf_[warp.sector]);
        inOneWay_.push_back(warp.oneWay);
      }
      if (other) incoming.otherCount = static_cast<uint16_t>(inSources_.size() - incoming.begin);
    }
    uint32_t takenInCount = 7;  // the other sources do not fit
    incoming_[p] = incoming;
    if (slots + incoming.otherCount <= kSlots) {
      for (const uint16_t source : otherInSources(p)) {
        sector.takenIn[slots++] = source;
      }
      takenInCount = slots;
    }
    uint32_t info = outCount | twoWayOutCount << 3 | takenInCount << 6;
    if (!dataOkAt[p]) info |= 1u << 9;
    for (size_t k = 0; k < slots; ++k) {
      if (!dataOkAt[sector.takenIn[k]]) info |= 1u << (10 + k);
    }
    sector.info = static_cast<uint16_t>(info);
  }
}

}  // namespace bubblefinder
