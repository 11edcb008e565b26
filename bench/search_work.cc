#include "search_work.h"

#include <algorithm>
#include <vector>

namespace bubblefinder::bench {
namespace {

// One replay. Membership of the candidate is a per-sector generation stamp,
// so that counting costs little beside the search it counts.
class WorkCounter {
 public:
  WorkCounter(const SectorMap& map, const SearchSettings& settings)
      : map_(map), settings_(settings), limit_(settings.sizeLimit()), stamp_(map.count() + 1u, 0) {}

  SearchWork run() {
    for (uint32_t s = 1; s <= settings_.totalSectors && !full_; ++s) {
      const auto seed = static_cast<uint16_t>(s);
      const uint32_t warps = map_.sector(seed).outCount();
      const uint32_t all = (1u << warps) - 1;
      if (settings_.singleNeighbourMode != 0) {
        for (uint32_t k = 0; k < warps && !full_; ++k) candidate(seed, all & ~(1u << k));
      } else if (warps >= 2) {
        for (uint32_t mask = 1; mask < all && !full_; ++mask) candidate(seed, mask);
      }
    }
    return work_;
  }

 private:
  bool inside(uint16_t s) const { return stamp_[s] == generation_; }
  bool outside(uint16_t s) const {
    return std::find(outside_.begin(), outside_.end(), s) != outside_.end();
  }
  void take(uint16_t s) {
    sectors_.push_back(s);
    stamp_[s] = generation_;
  }

  bool hasData(const SectorRecord& sector) const {
    return settings_.exploredOnly != 0 ? sector.explored != 0 : sector.outCount() >= 1;
  }
  bool expandable(const SectorRecord& sector) const {
    return settings_.exploredOnly != 0 ? sector.explored != 0
                                       : sector.outCount() >= 1 || sector.explored != 0;
  }

  void candidate(uint16_t seed, uint32_t outsideBits) {
    ++work_.candidates;
    ++generation_;
    sectors_.clear();
    outside_.clear();
    outsideEntry_ = false;
    take(seed);
    const auto warps = map_.sector(seed).outWarps();
    for (size_t j = 0; j < warps.size(); ++j) {
      if ((outsideBits >> j) & 1u) {
        outside_.push_back(warps[j].sector);
      } else if (sectors_.size() < limit_) {
        take(warps[j].sector);
      }
    }
    if (sectors_.size() < 2) return;
    uint16_t previous = seed;
    for (size_t position = 1; position < sectors_.size(); ++position) {
      const uint16_t current = sectors_[position];
      if (!expandable(map_.sector(current))) return;
      ++work_.expansions;
      if (!expand(previous, current)) return;
      if (settings_.maxEntrances > 1) snapshot(position);
      if (full_) return;
      previous = current;
    }
    if (sectors_.size() > settings_.minSectors) record(sectors_.size());
  }

  bool expand(uint16_t previous, uint16_t s) {
    const SectorRecord& sector = map_.sector(s);
    if (sectors_.size() + sector.outCount() > limit_) return false;
    for (const WarpEntry& warp : sector.outWarps()) {
      if (!hasData(map_.sector(warp.sector))) return false;
      if (warp.oneWay != 0 || warp.sector == previous || inside(warp.sector)) continue;
      if (outside(warp.sector)) return false;
      take(warp.sector);
    }
    if (sectors_.size() + sector.inCount() > limit_) return false;
    for (const WarpEntry& warp : sector.inWarps()) {
      if (warp.sector == previous || inside(warp.sector)) continue;
      if (outside(warp.sector)) return false;
      if (settings_.oneWayEntryMode != 0) {
        outsideEntry_ = true;
      } else {
        take(warp.sector);
      }
    }
    return true;
  }

  // After the expansion at `position`: the sectors behind it would be the
  // snapshot's further entrances.
  void snapshot(size_t position) {
    const size_t entrances = sectors_.size() - position;
    if (!(static_cast<double>(entrances) * static_cast<double>(settings_.entranceMultiplier) <
          static_cast<double>(position + 1))) {
      return;
    }
    if (position < settings_.minSectors || entrances > settings_.maxEntrances) return;
    ++work_.snapshots;
    record(position + 1);
  }

  // Records the bubble of the candidate's sectors whose entrances are the
  // seed and the sectors from `firstEntrance` on.
  void record(size_t firstEntrance) {
    if (settings_.oneWayEntryMode != 0 && !hasOneWayEntry(firstEntrance)) return;
    if (work_.recorded >= settings_.maxBubbles) {
      full_ = true;
      return;
    }
    ++work_.recorded;
  }

  bool hasOneWayEntry(size_t firstEntrance) const {
    if (!outsideEntry_) return false;
    for (size_t i = 1; i < firstEntrance; ++i) {
      if (sectors_[i] == sectors_[0]) continue;
      for (const WarpEntry& warp : map_.sector(sectors_[i]).inWarps()) {
        if (warp.oneWay != 0 && !inside(warp.sector)) return true;
      }
    }
    return false;
  }

  const SectorMap& map_;
  const SearchSettings& settings_;
  const size_t limit_;
  std::vector<uint32_t> stamp_;
  uint32_t generation_ = 0;
  std::vector<uint16_t> sectors_;
  std::vector<uint16_t> outside_;
  bool outsideEntry_ = false;
  bool full_ = false;
  SearchWork work_;
};

}  // namespace

SearchWork countSearchWork(const SectorMap& map, const SearchSettings& settings) {
  return WorkCounter(map, settings).run();
}

}  // namespace bubblefinder::bench
