#include "formats/neighbourhood.h"

namespace bubblefinder::tools {
namespace {

// Whether a warp from outside the bubble enters its sector s, `inside`
// telling the bubble's sectors: the seed always counts as entered.
template <typename Inside>
bool enteredFromOutside(const FoundBubble& bubble, uint16_t s, const SectorMap& map,
                        bool oneWayEntryMode, const Inside& inside) {
  if (s == bubble.seed()) return true;
  const SectorRecord& sector = map.sector(s);
  for (const WarpEntry& in : map.inWarps(s)) {
    if (!inside(in.sector) && (!oneWayEntryMode || sector.hasOutWarp(in.sector))) return true;
  }
  return false;
}

}  // namespace

Neighbourhood neighbourhoodOf(const FoundBubble& bubble, const SectorMap& map,
                              bool oneWayEntryMode) {
  Neighbourhood hood;
  hood.inside.insert(bubble.sectors.begin(), bubble.sectors.end());
  auto addOutside = [&hood](uint16_t s) {
    if (!hood.isInside(s) && !hood.isOutside(s)) hood.outside.push_back(s);
  };
  const auto isInside = [&hood](uint16_t s) { return hood.isInside(s); };
  for (uint16_t s : bubble.sectors) {
    for (const WarpEntry& in : map.inWarps(s)) addOutside(in.sector);
    for (const WarpEntry& out : map.sector(s).outWarps()) addOutside(out.sector);
    if (enteredFromOutside(bubble, s, map, oneWayEntryMode, isInside)) hood.entrances.push_back(s);
  }
  return hood;
}

// The entrances alone, over lists of hundreds of thousands of bubbles:
// whether a sector is in the bubble at hand is read from a table by sector,
// stamped with the bubble's number.
void findEntrances(std::vector<FoundBubble>& bubbles, const SectorMap& map, bool oneWayEntryMode) {
  std::vector<uint32_t> holder(size_t{UINT16_MAX} + 1, 0);
  uint32_t number = 0;
  for (FoundBubble& bubble : bubbles) {
    if (bubble.sectors.empty()) continue;
    ++number;
    for (uint16_t s : bubble.sectors) holder[s] = number;
    const auto isInside = [&holder, number](uint16_t s) { return holder[s] == number; };
    std::vector<uint16_t> entrances;
    for (uint16_t s : bubble.sectors) {
      if (enteredFromOutside(bubble, s, map, oneWayEntryMode, isInside)) entrances.push_back(s);
    }
    bubble.entrances = std::move(entrances);
  }
}

}  // namespace bubblefinder::tools
