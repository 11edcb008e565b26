#include "search/search_graph.h"

namespace bubblefinder {

SearchGraph::SearchGraph(const SectorMap& map, const SearchSettings& settings)
    : sectors_(size_t{settings.totalSectors} + 1, Sector{}),
      hasData_(size_t{settings.totalSectors} + 1, 0) {
  const uint32_t n = settings.totalSectors;
  const bool exploredOnly = settings.exploredOnly != 0;
  size_t totalIn = 0;
  for (uint32_t s = 1; s <= n; ++s) totalIn += map.sector(static_cast<uint16_t>(s)).inCount();
  inSources_.reserve(totalIn);
  inOneWay_.reserve(totalIn);
  for (uint32_t s = 1; s <= n; ++s) {
    const SectorRecord& record = map.sector(static_cast<uint16_t>(s));
    Sector& sector = sectors_[s];
    for (const WarpEntry& warp : record.outWarps()) {
      if (warp.oneWay != 0) sector.outOneWayBits |= static_cast<uint8_t>(1u << sector.outCount);
      sector.out[sector.outCount++] = warp.sector;
    }
    const bool explored = record.explored != 0;
    const bool hasWarps = record.outCount() >= 1;
    sector.expandable = (exploredOnly ? explored : (hasWarps || explored)) ? 1 : 0;
    hasData_[s] = (exploredOnly ? explored : hasWarps) ? 1 : 0;
    sector.inBegin = static_cast<uint32_t>(inSources_.size());
    sector.inCount = static_cast<uint32_t>(record.inCount());
    for (const WarpEntry& warp : record.inWarps()) {
      inSources_.push_back(warp.sector);
      inOneWay_.push_back(warp.oneWay);
    }
  }
}

}  // namespace bubblefinder
