#include "neighbourhood.h"

namespace bubblefinder::tools {

Neighbourhood neighbourhoodOf(const FoundBubble& bubble, const SectorMap& map,
                              bool oneWayEntryMode) {
  Neighbourhood hood;
  hood.inside.insert(bubble.sectors.begin(), bubble.sectors.end());
  auto addOutside = [&hood](uint16_t s) {
    if (!hood.isInside(s) && !hood.isOutside(s)) hood.outside.push_back(s);
  };
  for (uint16_t s : bubble.sectors) {
    const SectorRecord& sector = map.sector(s);
    bool enteredFromOutside = s == bubble.seed();
    for (const WarpEntry& in : map.inWarps(s)) {
      if (!hood.isInside(in.sector) && (!oneWayEntryMode || sector.hasOutWarp(in.sector))) {
        enteredFromOutside = true;
      }
      addOutside(in.sector);
    }
    for (const WarpEntry& out : sector.outWarps()) addOutside(out.sector);
    if (enteredFromOutside) hood.entrances.push_back(s);
  }
  return hood;
}

void findEntrances(std::vector<FoundBubble>& bubbles, const SectorMap& map, bool oneWayEntryMode) {
  for (FoundBubble& bubble : bubbles) {
    if (!bubble.sectors.empty()) {
      bubble.entrances = neighbourhoodOf(bubble, map, oneWayEntryMode).entrances;
    }
  }
}

}  // namespace bubblefinder::tools
