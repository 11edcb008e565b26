/*
 * Measures a search in steps rather than in time. countSearchWork runs the plain search with hooks
 * that count its events, and growthCounts derives its figures from the counters the library's own
 * search keeps.
 */
#include "search_work.h"

#include <algorithm>

#include "testing/plain_search.h"

namespace bubblefinder::bench {
namespace {

// Counts the steps of the plain search as it takes them.
struct WorkHooks {
  SearchWork work;
  size_t longGrowth = 0;
  // The candidate being grown: its expansions, and their count at its last
  // snapshot.
  uint64_t expansions = 0;
  uint64_t atLastSnapshot = 0;

  void candidateSeeded() {
    growthEnded();
    ++work.candidates;
  }
  void expansionBegun() {
    ++work.expansions;
    ++expansions;
  }
  void snapshotTaken() {
    ++work.snapshots;
    atLastSnapshot = expansions;
  }
  // Closes the growth of the current candidate. The next seed calls it, and countSearchWork calls
  // it once more after the run, since no seed follows the last candidate.
  void growthEnded() {
    if (expansions >= longGrowth) {
      ++work.longGrowths;
      work.longGrowthExpansions += expansions;
      work.longGrowthExpansionsAfterSnapshot += expansions - atLastSnapshot;
    }
    expansions = atLastSnapshot = 0;
  }
};

}  // namespace

GrowthCounts growthCounts(const BubbleSearch& search) {
  GrowthCounts counts;
  counts.skipped = search.candidatesSkippedAtCore();
  counts.leftEarly = search.candidatesLeftAtCore() + search.candidatesLeftAtFarSides();
  // Candidates left early stay in this number, as their growth had begun: 10 seeded and 4 skipped
  // give 6 grown, however many of the 6 were left.
  counts.grown = search.candidatesSeeded() - counts.skipped;
  return counts;
}

SearchWork countSearchWork(const SectorMap& map, const SearchSettings& settings) {
  WorkHooks hooks;
  // At least 1, so that the call before the first seed, with no expansions yet, does not count as
  // a long growth.
  hooks.longGrowth = std::max<size_t>(settings.sizeLimit() / 2, 1);
  const auto found = testing::PlainSearch<WorkHooks>(map, settings, hooks).run();
  hooks.growthEnded();
  hooks.work.recorded = found.size();
  return hooks.work;
}

}  // namespace bubblefinder::bench
