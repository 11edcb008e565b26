// SearchWork: the amount of work one search does, counted apart from the
// library, so that benchmark times can be read per unit of work without
// counters in the library's hot loop.
#ifndef BUBBLEFINDER_BENCH_SEARCH_WORK_H_
#define BUBBLEFINDER_BENCH_SEARCH_WORK_H_

#include <cstdint>

#include "base/settings.h"
#include "search/bubble_search.h"
#include "sectors/sector_map.h"

namespace bubblefinder::bench {

struct SearchWork {
  uint64_t candidates = 0;  // candidates seeded
  uint64_t expansions = 0;  // sectors whose expansion began
  uint64_t snapshots = 0;   // snapshots taken, recorded or not
  uint64_t recorded = 0;    // bubbles put into the found list
  // Growths of at least half the size limit in expansions, their
  // expansions, and those of them after the growth's last snapshot (all of
  // them for a growth without one): where a map's work goes when a few long
  // growths record nothing for most of their length.
  uint64_t longGrowths = 0;
  uint64_t longGrowthExpansions = 0;
  uint64_t longGrowthExpansionsAfterSnapshot = 0;
};

// What the library's search did with its candidates: those not grown at
// all because the core showed they could record nothing, those left early
// (at the core or at a far side), and those grown.
struct GrowthCounts {
  uint64_t skipped = 0;
  uint64_t leftEarly = 0;
  uint64_t grown = 0;
};
GrowthCounts growthCounts(const BubbleSearch& search);

// Runs the plain search of the equivalence test (testing/plain_search.h)
// over the map with the settings and counts its steps. Its `recorded`
// equals the size of the library's found list, which the benchmarks check.
// REQUIRES: the map is loaded and one-way-marked, with settings.totalSectors
// sectors
SearchWork countSearchWork(const SectorMap& map, const SearchSettings& settings);

}  // namespace bubblefinder::bench

#endif  // BUBBLEFINDER_BENCH_SEARCH_WORK_H_
