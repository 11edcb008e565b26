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
      for (const WarpEntry& warp : record.outWarps()) place(warp.sector);
      for (const WarpEntry& warp : record.inWarps()) place(warp.sector);
    }
  }
}

SearchGraph::SearchGraph(const SectorMap& map, const SearchSettings& settings)
    : sectors_(size_t{settings.totalSectors} + 1, Sector{}),
      outTargets_(size_t{settings.totalSectors} + 1) {
  const uint32_t n = settings.totalSectors;
  const bool exploredOnly = settings.exploredOnly != 0;
  numberPlaces(map, n);
  // The neighbour test: whether a sector may be the target of an expanded
  // sector's warp.
  std::vector<bool> hasData(size_t{n} + 1, false);
  for (uint32_t s = 1; s <= n; ++s) {
    const SectorRecord& record = map.sector(static_cast<uint16_t>(s));
    hasData[s] = exploredOnly ? record.explored != 0 : record.outCount() >= 1;
  }
  size_t totalIn = 0;
  for (uint32_t s = 1; s <= n; ++s) totalIn += map.sector(static_cast<uint16_t>(s)).inCount();
  inSources_.reserve(totalIn);
  inOneWay_.reserve(totalIn);
  for (uint32_t p = 1; p <= n; ++p) {
    const SectorRecord& record = map.sector(sectorAt_[p]);
    Sector& sector = sectors_[p];
    const bool explored = record.explored != 0;
    bool dataOk = exploredOnly ? explored : (record.outCount() >= 1 || explored);
    for (const WarpEntry& warp : record.outWarps()) {
      outTargets_[p][sector.outCount++] = placeOf_[warp.sector];
      dataOk = dataOk && hasData[warp.sector];
    }
    size_t next = 0;
    for (const bool oneWay : {false, true}) {
      for (const WarpEntry& warp : record.outWarps()) {
        if ((warp.oneWay != 0) == oneWay) sector.out[next++] = placeOf_[warp.sector];
      }
      if (!oneWay) sector.twoWayOutCount = static_cast<uint8_t>(next);
    }
    sector.dataOk = dataOk ? 1 : 0;
    sector.inBegin = static_cast<uint32_t>(inSources_.size());
    // A sector has at most 65,535 different sources.
    sector.inCount = static_cast<uint16_t>(record.inCount());
    for (const bool other : {true, false}) {
      for (const WarpEntry& warp : record.inWarps()) {
        if (record.hasOutWarp(warp.sector) == other) continue;
        inSources_.push_back(placeOf_[warp.sector]);
        inOneWay_.push_back(warp.oneWay);
      }
      if (other) sector.otherInCount = static_cast<uint16_t>(inSources_.size() - sector.inBegin);
    }
  }
}

}  // namespace bubblefinder
