#include "formats/neighbourhood.h"

#include <algorithm>
#include <atomic>

#include "interface/parallel_ranges.h"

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
// stamped with the bubble's place in the list, and only the sectors the
// search made entrances are looked at, when it says which. Those come as
// the seed and then the others in the order of the bubble's sectors, so
// the entrances found keep that order. The threads take runs of bubbles in
// turn, each with a table of its own.
void findEntrances(std::vector<FoundBubble>& bubbles, const SectorMap& map, bool oneWayEntryMode,
                   unsigned threads) {
  constexpr size_t kBubblesPerRun = 256;
  const size_t runs = (bubbles.size() + kBubblesPerRun - 1) / kBubblesPerRun;
  std::atomic<size_t> nextRun{0};
  const auto findInRuns = [&](size_t, size_t) {
    std::vector<uint32_t> holder(size_t{UINT16_MAX} + 1, 0);
    std::vector<uint16_t> found;
    for (size_t run = nextRun.fetch_add(1); run < runs; run = nextRun.fetch_add(1)) {
      const size_t end = std::min(bubbles.size(), (run + 1) * kBubblesPerRun);
      for (size_t i = run * kBubblesPerRun; i < end; ++i) {
        FoundBubble& bubble = bubbles[i];
        if (bubble.sectors.empty()) continue;
        const auto number = static_cast<uint32_t>(i + 1);
        for (uint16_t s : bubble.sectors) holder[s] = number;
        const auto isInside = [&holder, number](uint16_t s) { return holder[s] == number; };
        const std::vector<uint16_t>& looked =
            bubble.searchEntrances.empty() ? bubble.sectors : bubble.searchEntrances;
        found.assign(1, bubble.seed());
        for (uint16_t s : looked) {
          if (s != bubble.seed() && enteredFromOutside(bubble, s, map, oneWayEntryMode, isInside)) {
            found.push_back(s);
          }
        }
        // Into the room of the search's entrances, which hold them all but
        // perhaps the seed: no allocation for most bubbles.
        bubble.searchEntrances.assign(found.begin(), found.end());
        bubble.entrances = std::move(bubble.searchEntrances);
        bubble.searchEntrances.clear();
      }
    }
  };
  // One range per thread: each thread then takes runs until none is left.
  const size_t workers = std::min<size_t>(std::max(threads, 1u), std::max<size_t>(runs, 1));
  runRangesInParallel(static_cast<unsigned>(workers), workers, findInRuns, 1);
}

}  // namespace bubblefinder::tools
