// PlainSearch: the bubble search written straight from its rules, without
// any of the fast paths: a fresh candidate and outside list for every mask,
// linear scans of the outside list and of the bubbles recorded. Only whether
// a sector is in the growing candidate is read from a table by sector, so
// that the benchmarks can count the work of candidates of many thousands of
// sectors. The equivalence test holds the library's
// search to it, and the benchmarks count the work of a search with it, so
// that there is one copy of the rules outside the library.
#ifndef BUBBLEFINDER_TESTING_PLAIN_SEARCH_H_
#define BUBBLEFINDER_TESTING_PLAIN_SEARCH_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/settings.h"
#include "sectors/sector_map.h"

namespace bubblefinder::testing {

// A bubble of the plain search, compared field by field.
struct PlainBubble {
  std::vector<uint16_t> sectors;
  std::vector<uint16_t> entrances;
  size_t oneWayExits = 0;
  uint8_t outsideEntry = 0;

  bool contains(uint16_t s) const {
    return std::find(sectors.begin(), sectors.end(), s) != sectors.end();
  }
  bool isEntrance(uint16_t s) const {
    return std::find(entrances.begin(), entrances.end(), s) != entrances.end();
  }
};

// Hooks called at the steps of the plain search, for counting them; these
// do nothing.
struct NoSearchHooks {
  // A candidate is seeded.
  void candidateSeeded() {}
  // A sector passed the expandable test and its expansion begins.
  void expansionBegun() {}
  // A snapshot passed the snapshot test; it is recorded unless the one-way
  // entry mode or a full list refuses it.
  void snapshotTaken() {}
};

// REQUIRES: the map is loaded and one-way-marked, with settings.totalSectors
// sectors; map, settings and hooks outlive the search.
template <typename Hooks = NoSearchHooks>
class PlainSearch {
 public:
  PlainSearch(const SectorMap& map, const SearchSettings& settings, Hooks& hooks)
      : map_(map),
        settings_(settings),
        hooks_(hooks),
        candidateOf_(size_t{settings.totalSectors} + 1, 0) {}

  // Every bubble found, in the order found, up to maxBubbles.
  std::vector<PlainBubble> run() {
    for (uint32_t i = 0; i < settings_.totalSectors && !full_; ++i) {
      seed_ = static_cast<uint16_t>(i + 1);
      const auto warps = map_.sector(seed_).outWarps();
      const uint32_t d = static_cast<uint32_t>(warps.size());
      std::vector<uint32_t> outsideMasks;
      if (settings_.singleNeighbourMode != 0) {
        for (uint32_t k = 0; k < d; ++k) outsideMasks.push_back(((1u << d) - 1) & ~(1u << k));
      } else if (d >= 2) {
        for (uint32_t m = 1; m + 1 < (1u << d); ++m) outsideMasks.push_back(m);
      }
      for (uint32_t mask : outsideMasks) {
        hooks_.candidateSeeded();
        ++candidateNumber_;
        candidate_ = PlainBubble{{}, {seed_}, 0, 0};
        takeIn(seed_);
        outside_.clear();
        for (uint32_t j = 0; j < d; ++j) {
          if ((mask >> j) & 1u) {
            outside_.push_back(warps[j].sector);
          } else if (candidate_.sectors.size() + 1 <= limit()) {
            takeIn(warps[j].sector);
          }
        }
        grow();
        if (full_) break;
      }
    }
    return found_;
  }

 private:
  size_t limit() const { return size_t{settings_.maxSectors} + settings_.maxEntrances; }
  void takeIn(uint16_t s) {
    candidate_.sectors.push_back(s);
    candidateOf_[s] = candidateNumber_;
  }
  bool inCandidate(uint16_t s) const { return candidateOf_[s] == candidateNumber_; }
  bool outside(uint16_t s) const {
    return std::find(outside_.begin(), outside_.end(), s) != outside_.end();
  }
  bool expandable(const SectorRecord& r) const {
    return settings_.exploredOnly ? r.explored != 0 : (r.outCount() >= 1 || r.explored != 0);
  }
  bool neighbourOk(const SectorRecord& r) const {
    return settings_.exploredOnly ? r.explored != 0 : r.outCount() >= 1;
  }

  bool hasOneWayEntry(const PlainBubble& b) const {
    if (b.outsideEntry == 0) return false;
    for (size_t i = 1; i < b.sectors.size(); ++i) {
      if (!b.entrances.empty() && b.isEntrance(b.sectors[i])) continue;
      for (const WarpEntry& w : map_.inWarps(b.sectors[i])) {
        if (w.oneWay != 0 && !b.contains(w.sector)) return true;
      }
    }
    return false;
  }

  void record(const PlainBubble& b) {
    if (settings_.oneWayEntryMode != 0 && !hasOneWayEntry(b)) return;
    if (found_.size() >= settings_.maxBubbles) {
      full_ = true;
      return;
    }
    found_.push_back(b);
  }

  bool expand(uint16_t previous, uint16_t s) {
    const SectorRecord& r = map_.sector(s);
    PlainBubble& c = candidate_;
    if (c.sectors.size() + r.outCount() > limit()) return false;
    for (const WarpEntry& w : r.outWarps()) {
      if (!neighbourOk(map_.sector(w.sector))) return false;
      if (w.oneWay != 0) {
        ++c.oneWayExits;
        continue;
      }
      if (w.sector == previous || inCandidate(w.sector)) continue;
      if (outside(w.sector)) return false;
      takeIn(w.sector);
    }
    if (c.sectors.size() + r.inCount() > limit()) return false;
    for (const WarpEntry& w : map_.inWarps(s)) {
      if (w.sector == previous || inCandidate(w.sector)) continue;
      if (outside(w.sector)) return false;
      if (settings_.oneWayEntryMode != 0) {
        c.outsideEntry = 1;
      } else {
        takeIn(w.sector);
      }
    }
    return true;
  }

  void grow() {
    uint16_t previous = seed_;
    size_t position = 1;
    bool valid = position < candidate_.sectors.size();
    while (valid) {
      const uint16_t current = candidate_.sectors[position];
      if (!expandable(map_.sector(current))) {
        valid = false;
        break;
      }
      hooks_.expansionBegun();
      if (!expand(previous, current)) {
        valid = false;
        break;
      }
      if (settings_.maxEntrances > 1) {
        const size_t p = position;
        const size_t n = candidate_.sectors.size();
        if (static_cast<double>(n - p) * static_cast<double>(settings_.entranceMultiplier) <
                static_cast<double>(p + 1) &&
            p + 1 > settings_.minSectors && n - p - 1 < settings_.maxEntrances) {
          hooks_.snapshotTaken();
          PlainBubble snapshot = candidate_;
          for (size_t e = p + 1; e < n; ++e) {
            if (snapshot.entrances.size() + 1 <= settings_.maxEntrances) {
              snapshot.entrances.push_back(snapshot.sectors[e]);
            }
          }
          record(snapshot);
          if (full_) return;
        }
      }
      previous = current;
      if (++position >= candidate_.sectors.size()) break;
    }
    if (valid && candidate_.sectors.size() > settings_.minSectors) record(candidate_);
  }

  const SectorMap& map_;
  const SearchSettings& settings_;
  Hooks& hooks_;
  std::vector<PlainBubble> found_;
  PlainBubble candidate_;
  // By sector: the number of the last candidate that took it in.
  std::vector<uint64_t> candidateOf_;
  uint64_t candidateNumber_ = 0;
  std::vector<uint16_t> outside_;
  uint16_t seed_ = 0;
  bool full_ = false;
};

// The plain search without hooks.
inline std::vector<PlainBubble> plainSearch(const SectorMap& map, const SearchSettings& settings) {
  NoSearchHooks hooks;
  return PlainSearch<NoSearchHooks>(map, settings, hooks).run();
}

}  // namespace bubblefinder::testing

#endif  // BUBBLEFINDER_TESTING_PLAIN_SEARCH_H_
