// Fixtures for the tests of bubbles and of the search: bubbles built from
// their lists, maps loaded from host records the way a run loads them, and a
// search run whose found list can be looked at before filtering.
#ifndef BUBBLEFINDER_TESTING_SEARCH_FIXTURES_H_
#define BUBBLEFINDER_TESTING_SEARCH_FIXTURES_H_

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/settings.h"
#include "bubbles/bubble.h"
#include "bubbles/bubble_list.h"
#include "entry/bubble_finder.h"
#include "search/bubble_search.h"
#include "search/one_way_marks.h"
#include "sectors/host_import.h"
#include "sectors/sector_map.h"
#include "testing/fake_console.h"
#include "testing/host_map.h"

namespace bubblefinder::testing {

// A bubble holding exactly the given lists, as the search could have grown
// it. REQUIRES: the limits admit the lists and outlive the bubble.
inline Bubble makeBubble(const BubbleLimits& limits, std::initializer_list<uint16_t> sectors,
                         std::initializer_list<uint16_t> entrances, int oneWayExits = 0,
                         bool outsideEntry = false) {
  Bubble bubble(limits);
  for (uint16_t s : sectors) (void)bubble.addSector(s);
  for (uint16_t e : entrances) (void)bubble.addEntrance(e);
  for (int i = 0; i < oneWayExits; ++i) bubble.addOneWayExit(*sectors.begin());
  if (outsideEntry) bubble.markOutsideEntry();
  return bubble;
}

// The defaults, with the number of sectors of these host records.
inline SearchSettings settingsFor(const HostMap& host) {
  SearchSettings settings;
  settings.totalSectors = static_cast<uint16_t>(host.sectors());
  return settings;
}

// The map a run builds from these host records alone (so every sector is
// explored), with its one-way marks set. Tests may clear explored flags
// afterwards: the marks do not depend on them.
inline SectorMap loadedMap(const HostMap& host) {
  const auto n = static_cast<uint16_t>(host.sectors());
  SectorMap map;
  (void)map.resize(n);
  (void)importHostSectors(map, host.data(), n);
  markOneWayWarps(map, n);
  return map;
}

inline std::vector<std::string> textsOf(const BubbleList& list) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < list.size(); ++i) texts.push_back(list[i].toText());
  return texts;
}

// One whole run of `finder` with these switches over the host's records.
inline std::string runWith(BubbleFinder& finder, const std::vector<std::string>& switches,
                           const HostMap& host) {
  std::vector<const char*> argv = {"host"};
  for (const std::string& s : switches) argv.push_back(s.c_str());
  return finder.run(static_cast<int>(argv.size()), argv.data(), host.data());
}

// One search over a loaded map, as a run makes it, keeping the found list
// (and the limits its bubbles refer to) for inspection. The settings' sector
// count is taken from the map.
class SearchRun {
 public:
  SearchRun(const SectorMap& map, SearchSettings settings, FakeConsole& console)
      : settings_(withCount(settings, map.count())),
        limits_(bubbleLimits(settings_)),
        found_(settings_.maxBubbles) {
    BubbleSearch(map, settings_, limits_, console).searchBubbles(found_);
  }
  SearchRun(const SectorMap& map, const SearchSettings& settings)
      : SearchRun(map, settings, quietConsole_) {}

  const BubbleList& found() const { return found_; }
  std::vector<std::string> texts() const { return textsOf(found_); }
  // The found bubbles grown from `seed`, in found order.
  std::vector<BubbleView> fromSeed(uint16_t seed) const {
    std::vector<BubbleView> grown;
    for (size_t i = 0; i < found_.size(); ++i) {
      if (found_[i].sectors().front() == seed) grown.push_back(found_[i]);
    }
    return grown;
  }
  std::vector<std::string> textsFromSeed(uint16_t seed) const {
    std::vector<std::string> texts;
    for (const BubbleView& bubble : fromSeed(seed)) texts.push_back(bubble.toText());
    return texts;
  }
  // The result text that the run makes of this found list.
  std::string resultText() const {
    BubbleList filtered(settings_.maxBubbles);
    found_.filterInto(filtered);
    return filtered.resultText();
  }

 private:
  static SearchSettings withCount(SearchSettings settings, uint16_t count) {
    settings.totalSectors = count;
    return settings;
  }

  FakeConsole quietConsole_;
  SearchSettings settings_;
  BubbleLimits limits_;
  BubbleList found_;
};

}  // namespace bubblefinder::testing

#endif  // BUBBLEFINDER_TESTING_SEARCH_FIXTURES_H_
