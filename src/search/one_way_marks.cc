#include "search/one_way_marks.h"

namespace bubblefinder {
namespace {

// Each incoming entry is compared with every outgoing slot, without the
// early exits of a search: which warps are two-way follows no pattern.
void markSector(SectorMap& map, uint16_t s) {
  SectorRecord& sector = map.sector(s);
  const std::span<WarpEntry> outs = sector.outWarps();
  uint32_t outsWithTwin = 0;  // bit k: the target of outs[k] warps back
  for (WarpEntry& in : map.inWarps(s)) {
    uint32_t twins = 0;
    for (size_t k = 0; k < outs.size(); ++k) {
      twins |= (outs[k].sector == in.sector ? 1u : 0u) << k;
    }
    outsWithTwin |= twins;
    if (twins != 0) {
      in.oneWay = 0;
    } else if (!outs.empty()) {
      in.oneWay = 1;
    }
  }
  for (size_t k = 0; k < outs.size(); ++k) {
    outs[k].oneWay = ((outsWithTwin >> k) & 1u) != 0 ? 0 : 1;
  }
}

}  // namespace

void markOneWayWarps(SectorMap& map, uint16_t totalSectors, const RangeRunner& runner) {
  runByRanges(runner, totalSectors, [&map](size_t begin, size_t end) {
    for (size_t s = begin + 1; s <= end; ++s) markSector(map, static_cast<uint16_t>(s));
  });
}

}  // namespace bubblefinder
