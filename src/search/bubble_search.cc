#include "search/bubble_search.h"

#include <algorithm>
#include <utility>

namespace bubblefinder {
namespace {

constexpr int kSpaceBar = 32;

}  // namespace

std::string fullListMessage(uint32_t maxBubbles) {
  return "\n\nMaximum bubbles (" + std::to_string(maxBubbles) +
         ") exceeded, terminating search.\n\n"
         "Either adjust parameters to find less bubbles, or use the\n"
         "/R switch to reserve more storage.\n";
}

BubbleLimits bubbleLimits(const SearchSettings& settings) {
  BubbleLimits limits;
  limits.maxSectorCount = settings.sizeLimit();
  limits.maxEntranceCount = settings.maxEntrances;
  limits.preallocate = settings.preallocationMode != 0;
  return limits;
}

BubbleSearch::BubbleSearch(const SectorMap& map, const SearchSettings& settings,
                           const BubbleLimits& limits, Console& console)
    : map_(map), settings_(settings), console_(console), limits_(limits) {
  outsideSectors.reserve(kMaxOutWarps);
}

void BubbleSearch::searchBubbles(BubbleList& found) {
  const std::unique_ptr<KeyWatch> keys = console_.watchKeys();
  const uint32_t n = settings_.totalSectors;
  for (seedIndex = 0; seedIndex < n; ++seedIndex) {
    if (keyCheckStops(*keys)) return;
    seedSector = static_cast<uint16_t>(seedIndex + 1);
    seedWarpCount = map_.sector(seedSector).outCount();
    const uint32_t allBits = (1u << seedWarpCount) - 1;
    if (settings_.singleNeighbourMode != 0) {
      for (subsetMask = 0; subsetMask < seedWarpCount; ++subsetMask) {
        if (!seedCandidate(allBits & ~(1u << subsetMask), found)) return;
      }
    } else {
      if (seedWarpCount < 2) continue;
      subsetLimit = 1u << seedWarpCount;
      for (subsetMask = 1; subsetMask + 1 < subsetLimit; ++subsetMask) {
        if (!seedCandidate(subsetMask, found)) return;
      }
    }
  }
}

bool BubbleSearch::keyCheckStops(KeyWatch& keys) const {
  while (const std::optional<int> key = keys.pollKey()) {
    if (*key == kSpaceBar) {
      keys.flushInput();
      return true;
    }
  }
  return false;
}

bool BubbleSearch::seedCandidate(uint32_t outsideBits, BubbleList& found) {
  candidate.emplace(Bubble::fromSeed(limits_, seedSector));
  outsideSectors.clear();
  const auto warps = map_.sector(seedSector).outWarps();
  for (neighbourIndex = 0; neighbourIndex < seedWarpCount; ++neighbourIndex) {
    const uint16_t target = warps[neighbourIndex].sector;
    if ((outsideBits >> neighbourIndex) & 1u) {
      outsideSectors.push_back(target);
    } else {
      // A target refused for want of room is neither inside nor outside; the
      // first size test of the growth then abandons the candidate.
      (void)candidate->addSector(target);
    }
  }
  growPosition = 1;
  return growCandidate(found);
}

bool BubbleSearch::expandable(const SectorRecord& sector) const {
  if (settings_.exploredOnly != 0) return sector.explored != 0;
  return sector.outCount() >= 1 || sector.explored != 0;
}

bool BubbleSearch::neighbourHasData(const SectorRecord& sector) const {
  if (settings_.exploredOnly != 0) return sector.explored != 0;
  return sector.outCount() >= 1;
}

bool BubbleSearch::isOutside(uint16_t sector) const {
  return std::find(outsideSectors.begin(), outsideSectors.end(), sector) != outsideSectors.end();
}

bool BubbleSearch::growCandidate(BubbleList& found) {
  previousSector = seedSector;
  candidateValid = true;
  growthDone = false;
  // A candidate whose inside targets were all refused has nothing to expand.
  if (growPosition >= candidate->sectorCount()) candidateValid = false;
  while (candidateValid) {
    currentSector = candidate->sectors()[growPosition];
    if (!expandable(map_.sector(currentSector)) || !expandSector(previousSector, currentSector)) {
      candidateValid = false;
      break;
    }
    if (settings_.maxEntrances > 1 && !snapshotTest(found)) {
      candidate.reset();
      return false;
    }
    previousSector = currentSector;
    ++growPosition;
    if (growPosition >= candidate->sectorCount()) {
      growthDone = true;
      break;
    }
  }
  bool listRoom = true;
  if (candidateValid && candidate->sectorCount() > settings_.minSectors) {
    listRoom = accept(std::move(*candidate), found);
  }
  candidate.reset();
  return listRoom;
}

bool BubbleSearch::expandSector(uint16_t previous, uint16_t sector) {
  const SectorRecord& s = map_.sector(sector);
  const size_t limit = limits_.maxSectorCount;
  if (candidate->sectorCount() + s.outCount() > limit) return false;
  for (const WarpEntry& warp : s.outWarps()) {
    const uint16_t target = warp.sector;
    if (!neighbourHasData(map_.sector(target))) return false;
    if (warp.oneWay != 0) {
      candidate->addOneWayExit(sector);
      continue;
    }
    if (target == previous || candidate->contains(target)) continue;
    if (isOutside(target)) return false;
    (void)candidate->addSector(target);
  }
  if (candidate->sectorCount() + s.inCount() > limit) return false;
  for (const WarpEntry& warp : s.inWarps()) {
    const uint16_t source = warp.sector;
    if (source == previous || candidate->contains(source)) continue;
    if (isOutside(source)) return false;
    if (settings_.oneWayEntryMode != 0) {
      candidate->markOutsideEntry();
    } else {
      (void)candidate->addSector(source);
    }
  }
  return true;
}

bool BubbleSearch::snapshotTest(BubbleList& found) {
  const size_t p = growPosition;
  const size_t n = candidate->sectorCount();
  const size_t entrances = n - p;
  const double weighted = static_cast<double>(entrances) *
                          static_cast<double>(settings_.entranceMultiplier);
  if (!(weighted < static_cast<double>(p + 1))) return true;
  if (!(p + 1 > settings_.minSectors)) return true;
  if (!(n - p - 1 < settings_.maxEntrances)) return true;
  snapshot.emplace(*candidate);
  for (entrancePosition = p + 1; entrancePosition < n; ++entrancePosition) {
    (void)snapshot->addEntrance(snapshot->sectors()[entrancePosition]);
  }
  const bool listRoom = accept(std::move(*snapshot), found);
  snapshot.reset();
  return listRoom;
}

bool BubbleSearch::accept(Bubble&& bubble, BubbleList& found) {
  if (settings_.oneWayEntryMode != 0 && !bubble.hasOneWayEntry(map_)) return true;
  if (found.full()) {
    console_.write(fullListMessage(settings_.maxBubbles));
    return false;
  }
  found.append(std::move(bubble));
  return true;
}

}  // namespace bubblefinder
