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

// The rule of neighbourhoodOf() for the entrances alone, over lists of
// hundreds of thousands of bubbles: whether a sector is in the bubble at
// hand is read from a table by sector, stamped with the bubble's number.
void findEntrances(std::vector<FoundBubble>& bubbles, const SectorMap& map, bool oneWayEntryMode) {
  std::vector<uint32_t> holder(size_t{UINT16_MAX} + 1, 0);
  uint32_t number = 0;
  for (FoundBubble& bubble : bubbles) {
    if (bubble.sectors.empty()) continue;
    ++number;
    for (uint16_t s : bubble.sectors) holder[s] = number;
    std::vector<uint16_t> entrances;
    for (uint16_t s : bubble.sectors) {
      bool enteredFromOutside = s == bubble.seed();
      for (const WarpEntry& in : map.inWarps(s)) {
        if (enteredFromOutside) break;
        enteredFromOutside = holder[in.sector] != number &&
                             (!oneWayEntryMode || map.sector(s).hasOutWarp(in.sector));
      }
      if (enteredFromOutside) entrances.push_back(s);
    }
    bubble.entrances = std::move(entrances);
  }
}

}  // namespace bubblefinder::tools
