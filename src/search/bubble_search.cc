#include "search/bubble_search.h"

#include <algorithm>
#include <memory>
#include <span>
#include <optional>

namespace bubblefinder {
namespace {

constexpr int kSpaceBar = 32;

}  // namespace

BubbleLimits bubbleLimits(const SearchSettings& settings) {
  BubbleLimits limits;
  limits.maxSectorCount = settings.sizeLimit();
  limits.maxEntranceCount = settings.maxEntrances;
  limits.preallocate = settings.preallocationMode != 0;
  return limits;
}

std::string fullListMessage(uint32_t maxBubbles) {
  return "\n\nMaximum bubbles (" + std::to_string(maxBubbles) +
         ") exceeded, terminating search.\n\n"
         "Either adjust parameters to find less bubbles, or use the\n"
         "/R switch to reserve more storage.\n";
}

BubbleSearch::BubbleSearch(const SectorMap& map, const SearchSettings& settings,
                           const BubbleLimits& limits, Console& console)
    : graph_(map, settings),
      settings_(settings),
      console_(console),
      limits_(limits),
      sizeLimit_(limits.maxSectorCount),
      minSectors_(settings.minSectors),
      maxEntrances_(settings.maxEntrances),
      oneWayEntryMode_(settings.oneWayEntryMode != 0),
      sectors_(limits.maxSectorCount + 1, 0),
      stamp_(size_t{settings.totalSectors} + 1, 0) {
  // A candidate never holds more than the size limit, and takeIn() writes
  // one place past the sectors in use.
  entrances_.reserve(size_t{settings.maxEntrances} + 1);
  recordedSectors_.reserve(sizeLimit_);
}

void BubbleSearch::searchBubbles(BubbleList& found) {
  const std::unique_ptr<KeyWatch> keys = console_.watchKeys();
  const uint32_t n = graph_.sectorCount();
  for (uint32_t seedIndex = 0; seedIndex < n; ++seedIndex) {
    if (keyCheckStops(*keys)) return;
    seedSector_ = graph_.placeOf(static_cast<uint16_t>(seedIndex + 1));
    seedWarpCount_ = graph_.sector(seedSector_).outCount;
    const uint32_t allBits = (1u << seedWarpCount_) - 1;
    if (settings_.singleNeighbourMode != 0) {
      for (uint32_t inside = 0; inside < seedWarpCount_; ++inside) {
        if (!seedCandidate(allBits & ~(1u << inside), found)) return;
      }
    } else {
      if (seedWarpCount_ < 2) continue;
      const uint32_t subsetLimit = 1u << seedWarpCount_;
      for (uint32_t subsetMask = 1; subsetMask + 1 < subsetLimit; ++subsetMask) {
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

bool BubbleSearch::addSector(uint16_t sector) {
  if (sectorCount_ + 1 > sizeLimit_) return false;
  stamp_[sector] = memberStamp_;
  sectors_[sectorCount_++] = sector;
  return true;
}

void BubbleSearch::startGeneration() {
  memberStamp_ = static_cast<uint16_t>(memberStamp_ + 2);
  outsideStamp_ = static_cast<uint16_t>(outsideStamp_ + 2);
  if (memberStamp_ == 1) {
    // The stamps went once round their range: start them afresh.
    std::fill(stamp_.begin(), stamp_.end(), 0);
    memberStamp_ = 3;
    outsideStamp_ = 2;
  }
}

bool BubbleSearch::seedCandidate(uint32_t outsideBits, BubbleList& found) {
  ++candidatesSeeded_;
  startGeneration();
  oneWayExits_ = 0;
  outsideEntry_ = 0;
  stamp_[seedSector_] = memberStamp_;
  sectors_[0] = seedSector_;
  sectorCount_ = 1;
  const auto& targets = graph_.outTargets(seedSector_);
  for (uint32_t j = 0; j < seedWarpCount_; ++j) {
    const uint16_t target = targets[j];
    if ((outsideBits >> j) & 1u) {
      // The seed stays a member even when it is its own outside neighbour.
      if (!contains(target)) stamp_[target] = outsideStamp_;
    } else {
      // A target refused for want of room is neither inside nor outside; the
      // first size test of the growth then abandons the candidate.
      (void)addSector(target);
    }
  }
  growPosition_ = 1;
  return growCandidate(found);
}

bool BubbleSearch::growCandidate(BubbleList& found) {
  bool valid = growPosition_ < sectorCount_;
  while (valid) {
    const uint16_t current = sectors_[growPosition_];
    if (!graph_.sector(current).dataOk || !expandSector(current)) {
      valid = false;
      break;
    }
    if (maxEntrances_ > 1 && !snapshotTest(found)) return false;
    if (++growPosition_ >= sectorCount_) break;
  }
  if (valid && sectorCount_ > minSectors_) return accept(sectorCount_, found);
  return true;
}

// The sector expanded just before is always in the candidate already, so the
// membership stamp alone decides what is new and it needs no test of its own;
// a sector's stamp is either the member stamp, the outside stamp, or stale,
// so testing it for "outside" first decides as testing membership first would.
bool BubbleSearch::takeInAll(std::span<const uint16_t> sectors) {
  for (const uint16_t sector : sectors) {
    if (isOutside(sector)) return false;
    takeIn(sector);
  }
  return true;
}

bool BubbleSearch::expandSector(uint16_t sector) {
  const SearchGraph::Sector& s = graph_.sector(sector);
  if (sectorCount_ + s.outCount > sizeLimit_) return false;
  // A one-way warp only counts; what abandons the candidate is the same in
  // whatever order the warps are met.
  oneWayExits_ += s.outCount - s.twoWayOutCount;
  if (!takeInAll({s.out.data(), s.twoWayOutCount})) return false;
  if (sectorCount_ + s.inCount > sizeLimit_) return false;
  // The sources that are targets of two-way warps have just been taken in.
  const std::span<const uint16_t> sources = graph_.otherInSources(sector);
  if (oneWayEntryMode_) {
    for (const uint16_t source : sources) {
      if (isOutside(source)) return false;
      if (!contains(source)) outsideEntry_ = 1;
    }
    return true;
  }
  return takeInAll(sources);
}

bool BubbleSearch::snapshotTest(BubbleList& found) {
  const size_t p = growPosition_;
  const size_t n = sectorCount_;
  const size_t entrances = n - p;
  // All three conditions must hold; the cheapest, which fails most often,
  // is tested first.
  if (!(n - p - 1 < maxEntrances_)) return true;
  if (!(p + 1 > minSectors_)) return true;
  const double weighted = static_cast<double>(entrances) *
                          static_cast<double>(settings_.entranceMultiplier);
  if (!(weighted < static_cast<double>(p + 1))) return true;
  return accept(p + 1, found);
}

bool BubbleSearch::hasOneWayEntry(size_t firstUnexpanded) const {
  if (outsideEntry_ == 0) return false;
  const std::span<const uint16_t> sectors = candidateSectors();
  const auto unexpanded = sectors.subspan(firstUnexpanded);
  auto isEntrance = [this, unexpanded](uint16_t sector) {
    return sector == seedSector_ ||
           std::find(unexpanded.begin(), unexpanded.end(), sector) != unexpanded.end();
  };
  for (size_t i = 1; i < sectors.size(); ++i) {
    const uint16_t sector = sectors[i];
    if (isEntrance(sector)) continue;
    const std::span<const uint16_t> sources = graph_.inSources(sector);
    const std::span<const uint8_t> oneWay = graph_.inOneWay(sector);
    for (size_t k = 0; k < sources.size(); ++k) {
      if (oneWay[k] != 0 && !contains(sources[k])) return true;
    }
  }
  return false;
}

bool BubbleSearch::accept(size_t firstUnexpanded, BubbleList& found) {
  if (oneWayEntryMode_ && !hasOneWayEntry(firstUnexpanded)) return true;
  if (found.full()) {
    console_.write(fullListMessage(settings_.maxBubbles));
    return false;
  }
  recordedSectors_.clear();
  for (const uint16_t place : candidateSectors()) recordedSectors_.push_back(graph_.sectorAt(place));
  entrances_.assign(1, recordedSectors_.front());
  for (size_t i = firstUnexpanded; i < sectorCount_; ++i) {
    if (entrances_.size() == limits_.maxEntranceCount) break;
    entrances_.push_back(recordedSectors_[i]);
  }
  found.append(Bubble(limits_, recordedSectors_, entrances_, oneWayExits_, outsideEntry_));
  return true;
}

}  // namespace bubblefinder
