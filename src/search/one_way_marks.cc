#include "search/one_way_marks.h"

namespace bubblefinder {

void markOneWayWarps(SectorMap& map, uint16_t totalSectors) {
  for (uint32_t s = 1; s <= totalSectors; ++s) {
    SectorRecord& sector = map.sector(static_cast<uint16_t>(s));
    for (WarpEntry& in : sector.inWarps()) {
      if (sector.hasOutWarp(in.sector)) {
        in.oneWay = 0;
      } else if (sector.outCount() >= 1) {
        in.oneWay = 1;
      }
    }
    for (WarpEntry& out : sector.outWarps()) {
      out.oneWay = sector.hasInWarp(out.sector) ? 0 : 1;
    }
  }
}

}  // namespace bubblefinder
