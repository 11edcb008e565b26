#include "search_work.h"

#include "testing/plain_search.h"

namespace bubblefinder::bench {
namespace {

// Counts the steps of the plain search as it takes them.
struct WorkHooks {
  SearchWork work;

  void candidateSeeded() { ++work.candidates; }
  void expansionBegun() { ++work.expansions; }
  void snapshotTaken() { ++work.snapshots; }
};

}  // namespace

SearchWork countSearchWork(const SectorMap& map, const SearchSettings& settings) {
  WorkHooks hooks;
  const auto found = testing::PlainSearch<WorkHooks>(map, settings, hooks).run();
  hooks.work.recorded = found.size();
  return hooks.work;
}

}  // namespace bubblefinder::bench
