// Checks the search and the filter against plain, literal versions of the
// same algorithms: the plain search of testing/plain_search.h (linear
// membership scans, a fresh candidate and outside list for every mask) and
// the pairwise filter kept here. Many seeded random maps and settings must
// give identical found lists, filtered lists and texts.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/settings.h"
#include "bubbles/bubble.h"
#include "bubbles/bubble_list.h"
#include "search/bubble_search.h"
#include "search/one_way_marks.h"
#include "sectors/sector_map.h"
#include "testing/core_maps.h"
#include "testing/fake_console.h"
#include "testing/plain_search.h"
#include "testing/random_ranges.h"

namespace bubblefinder {
namespace {

using ::testing::ElementsAreArray;

using testing::PlainBubble;
using testing::plainSearch;

bool plainEquals(const BubbleView& a, const BubbleView& b) {
  return a.sectorCount() == b.sectorCount() && a.oneWayExitCount() == b.oneWayExitCount() &&
         a.entranceCount() == b.entranceCount() && a.outsideEntry() == b.outsideEntry() &&
         std::ranges::equal(a.sectors(), b.sectors());
}

bool plainCovers(const BubbleView& a, const BubbleView& b) {
  if (a.sectorCount() < b.sectorCount()) return false;
  for (uint16_t s : b.sectors()) {
    if (std::find(a.sectors().begin(), a.sectors().end(), s) == a.sectors().end()) return false;
  }
  return a.entranceCount() <= b.entranceCount();
}

// The pairwise filter: the indices of the bubbles it keeps.
std::vector<size_t> plainFilter(const BubbleList& found) {
  std::vector<size_t> kept;
  const size_t n = found.size();
  for (size_t i = 0; i < n; ++i) {
    bool dropped = false;
    for (size_t j = 0; j < n && !dropped; ++j) {
      if (j == i) continue;
      if (plainEquals(found[i], found[j])) {
        dropped = j > i;
      } else {
        dropped = plainCovers(found[j], found[i]);
      }
    }
    if (!dropped) kept.push_back(i);
  }
  return kept;
}

// A random map: `sectors` sectors in a few loose clusters, mostly two-way
// warps, some one-way, some sectors without data.
void randomMap(SectorMap& map, uint16_t sectors, std::mt19937& rng) {
  map.resize(sectors);
  auto pick = [&rng](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  for (uint32_t s = 1; s <= sectors; ++s) {
    map.sector(static_cast<uint16_t>(s)).explored = pick(40) != 0 ? 1 : 0;
    if (pick(12) == 0) continue;  // no data
    const uint32_t warps = 1 + pick(3);
    for (uint32_t k = 0; k < warps; ++k) {
      const uint32_t span = pick(4) == 0 ? sectors : 8;
      const auto to =
          static_cast<uint16_t>(1 + (s - 1 + pick(span) + sectors - span / 2) % sectors);
      if (!map.addWarp(static_cast<uint16_t>(s), to)) continue;
      if (pick(5) != 0) (void)map.addWarp(to, static_cast<uint16_t>(s));
    }
  }
}

// A map of rings and chains hung on one another, nearly all of two-way
// warps (or all of them), as a road network is: many sectors join two parts
// of the map only through themselves, and large pockets lie behind single
// sectors.
void ringsAndChains(SectorMap& map, uint16_t sectors, std::mt19937& rng, bool allTwoWay = false) {
  map.resize(sectors);
  auto pick = [&rng](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  auto join = [&](uint32_t a, uint32_t b) {
    const auto from = static_cast<uint16_t>(a);
    const auto to = static_cast<uint16_t>(b);
    if (!map.addWarp(from, to)) return;
    if (allTwoWay || pick(15) != 0) (void)map.addWarp(to, from);
  };
  for (uint32_t s = 1; s <= sectors; ++s) map.sector(static_cast<uint16_t>(s)).explored = 1;
  uint32_t next = 2;
  while (next <= sectors) {
    // Hang a ring or a chain on a sector made before.
    const uint32_t at = 1 + pick(next - 1);
    const uint32_t length = std::min<uint32_t>(2 + pick(20), sectors - next + 1);
    uint32_t previous = at;
    for (uint32_t k = 0; k < length; ++k, ++next) {
      join(previous, next);
      previous = next;
    }
    if (pick(2) == 0) join(previous, at);
  }
  // A few sectors lose their data; of two-way warps only, a few have a warp
  // to themselves.
  for (uint32_t k = 0; k < sectors / 50; ++k) {
    map.sector(static_cast<uint16_t>(1 + pick(sectors))).explored = 0;
    const uint32_t at = 1 + pick(sectors);
    if (allTwoWay) join(at, at);
  }
}

void expectSame(const BubbleList& fast, const std::vector<PlainBubble>& plain) {
  ASSERT_EQ(fast.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    SCOPED_TRACE("bubble " + std::to_string(i));
    EXPECT_THAT(fast[i].sectors(), ElementsAreArray(plain[i].sectors));
    EXPECT_THAT(fast[i].entrances(), ElementsAreArray(plain[i].entrances));
    EXPECT_EQ(fast[i].oneWayExitCount(), plain[i].oneWayExits);
    EXPECT_EQ(fast[i].outsideEntry(), plain[i].outsideEntry);
  }
}

struct Settings {
  const char* name;
  SearchSettings settings;
};

std::vector<Settings> settingsTable() {
  std::vector<Settings> table;
  auto add = [&table](const char* name, auto change) {
    SearchSettings s;
    s.totalSectors = 300;
    s.maxBubbles = 1000000;
    change(s);
    table.push_back({name, s});
  };
  add("defaults", [](SearchSettings&) {});
  add("-e3", [](SearchSettings& s) { s.maxEntrances = 3; });
  add("-e3 -z2.5", [](SearchSettings& s) {
    s.maxEntrances = 3;
    s.entranceMultiplier = 2.5f;
  });
  add("-e5 -m2 -x12", [](SearchSettings& s) {
    s.maxEntrances = 5;
    s.minSectors = 2;
    s.maxSectors = 12;
  });
  add("-t", [](SearchSettings& s) { s.singleNeighbourMode = 1; });
  add("-a", [](SearchSettings& s) { s.exploredOnly = 1; });
  add("-f -e2", [](SearchSettings& s) {
    s.oneWayEntryMode = 1;
    s.maxEntrances = 2;
  });
  add("-g -e3", [](SearchSettings& s) {
    s.preallocationMode = 1;
    s.maxEntrances = 3;
  });
  add("-r7 -e2", [](SearchSettings& s) {
    s.maxBubbles = 7;
    s.maxEntrances = 2;
  });
  add("-e0 left by a rejected switch", [](SearchSettings& s) { s.maxEntrances = 0; });
  // Edges of the test for candidates that can record nothing more.
  add("-e3 -m0 -z0", [](SearchSettings& s) {
    s.maxEntrances = 3;
    s.minSectors = 0;
    s.entranceMultiplier = 0.0f;
  });
  add("-e4 -m1 -z-1.5", [](SearchSettings& s) {
    s.maxEntrances = 4;
    s.minSectors = 1;
    s.entranceMultiplier = -1.5f;
  });
  add("-e2 -m1 -x2, crowded", [](SearchSettings& s) {
    s.maxEntrances = 2;
    s.minSectors = 1;
    s.maxSectors = 2;
  });
  return table;
}

TEST(SearchEquivalenceTest, RandomMapsGiveTheSameBubblesAndTexts) {
  std::mt19937 rng(20261222);
  for (const Settings& entry : settingsTable()) {
    size_t foundInAllRounds = 0;
    size_t keptInAllRounds = 0;
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE(std::string(entry.name) + ", round " + std::to_string(round));
      SectorMap map;
      randomMap(map, entry.settings.totalSectors, rng);
      markOneWayWarps(map, entry.settings.totalSectors);

      testing::FakeConsole console;
      const BubbleLimits limits = bubbleLimits(entry.settings);
      BubbleList found(entry.settings.maxBubbles);
      BubbleSearch(map, entry.settings, limits, console).searchBubbles(found);
      const std::vector<PlainBubble> plain = plainSearch(map, entry.settings);
      expectSame(found, plain);

      BubbleList filtered(entry.settings.maxBubbles);
      found.filterInto(filtered);
      std::string plainText = " ";
      for (size_t i : plainFilter(found)) plainText += found[i].toText();
      EXPECT_EQ(filtered.resultText(), plainText);
      // The cuts draw from a generator of their own, so that the maps of
      // later rounds do not depend on how often the filter runs its ranges.
      std::mt19937 cutRng(static_cast<std::mt19937::result_type>(rng()));
      BubbleList byRanges(entry.settings.maxBubbles);
      found.filterInto(byRanges, testing::backwardsInRandomRanges(cutRng, 5));
      EXPECT_EQ(byRanges.resultText(), plainText);
      foundInAllRounds += found.size();
      keptInAllRounds += filtered.size();
    }
    // The maps must exercise the setting, not pass by finding nothing.
    EXPECT_GT(keptInAllRounds, 0u) << entry.name;
    EXPECT_GT(foundInAllRounds, keptInAllRounds) << entry.name;
  }
}

// A setting for the maps of rings and chains, by its switches.
struct RingsCase {
  const char* name;
  void (*change)(SearchSettings&);
};

// What the searches of one setting over `rounds` maps of rings and chains
// of `sectors` sectors found, each checked against the plain search; every
// other map is of two-way warps only.
struct RingsRounds {
  size_t found = 0;
  uint64_t leftAtFarSides = 0;
};
RingsRounds searchRingsAndChains(const RingsCase& c, uint16_t sectors, int rounds,
                                 std::mt19937& rng) {
  SearchSettings settings;
  settings.totalSectors = sectors;
  settings.maxBubbles = 1000000;
  c.change(settings);
  RingsRounds all;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
    SectorMap map;
    ringsAndChains(map, settings.totalSectors, rng, round % 2 == 1);
    markOneWayWarps(map, settings.totalSectors);
    testing::FakeConsole console;
    const BubbleLimits limits = bubbleLimits(settings);
    BubbleList found(settings.maxBubbles);
    BubbleSearch search(map, settings, limits, console);
    search.searchBubbles(found);
    expectSame(found, plainSearch(map, settings));
    all.found += found.size();
    all.leftAtFarSides += search.candidatesLeftAtFarSides();
  }
  return all;
}

// Without snapshots a candidate that splits a block of two-way warps is not
// grown at all; on maps of rings and chains with large size limits that is
// most of them.
TEST(SearchEquivalenceTest, RingsAndChainsGiveTheSameBubbles) {
  std::mt19937 rng(33000);
  const RingsCase cases[] = {
      {"-e1 -x300 -m2",
       [](SearchSettings& s) {
         s.maxSectors = 300;
         s.minSectors = 2;
       }},
      {"-t -x300 -m2",
       [](SearchSettings& s) {
         s.singleNeighbourMode = 1;
         s.maxSectors = 300;
         s.minSectors = 2;
       }},
      {"-f -x300 -m2",
       [](SearchSettings& s) {
         s.oneWayEntryMode = 1;
         s.maxSectors = 300;
         s.minSectors = 2;
       }},
      {"-a -x40",
       [](SearchSettings& s) {
         s.exploredOnly = 1;
         s.maxSectors = 40;
       }},
      {"-e0 -x300 -m2",
       [](SearchSettings& s) {
         s.maxEntrances = 0;
         s.maxSectors = 300;
         s.minSectors = 2;
       }},
  };
  for (const RingsCase& c : cases) {
    EXPECT_GT(searchRingsAndChains(c, 600, 4, rng).found, 20u) << c.name;
  }
}

// With snapshots and size limits of 1000 or more, growths that walk into
// the large pockets behind single sectors are left where the walk says: on
// the maps of two-way warps only, many of them.
TEST(SearchEquivalenceTest, GrowthsLeftAtFarSidesGiveTheSameBubbles) {
  std::mt19937 rng(20000);
  const RingsCase cases[] = {
      {"-e3 -x1000 -m2",
       [](SearchSettings& s) {
         s.maxEntrances = 3;
         s.maxSectors = 1000;
         s.minSectors = 2;
       }},
      {"-e2 -x998, the least limit with walks",
       [](SearchSettings& s) {
         s.maxEntrances = 2;
         s.maxSectors = 998;
       }},
      {"-e5 -x1200 -z0",
       [](SearchSettings& s) {
         s.maxEntrances = 5;
         s.maxSectors = 1200;
         s.entranceMultiplier = 0.0f;
       }},
      {"-f -e3 -x1000 -m2",
       [](SearchSettings& s) {
         s.oneWayEntryMode = 1;
         s.maxEntrances = 3;
         s.maxSectors = 1000;
         s.minSectors = 2;
       }},
      {"-a -t -e2 -x1000",
       [](SearchSettings& s) {
         s.exploredOnly = 1;
         s.singleNeighbourMode = 1;
         s.maxEntrances = 2;
         s.maxSectors = 1000;
       }},
  };
  for (const RingsCase& c : cases) {
    const RingsRounds rounds = searchRingsAndChains(c, 1800, 2, rng);
    EXPECT_GT(rounds.found, 20u) << c.name;
    EXPECT_GT(rounds.leftAtFarSides, 20u) << c.name;
  }
}

// On maps with a well-knit centre and pockets behind single sectors (and
// pairs of them), with two or three entrances and size limits of 1000 or
// more, growths are left before they expand a sector of the core, or not
// grown when their seed lies in it; elsewhere the search falls back to
// growing them: with four entrances or one, or a size limit that leaves C no
// larger than it and the bound.
TEST(SearchEquivalenceTest, GrowthsLeftAtTheCoreGiveTheSameBubbles) {
  struct CoreCase {
    const char* name;
    void (*change)(SearchSettings&);
    bool decides;
  };
  const CoreCase cases[] = {
      {"-e3 -x1000 -m2",
       [](SearchSettings& s) {
         s.maxEntrances = 3;
         s.maxSectors = 1000;
         s.minSectors = 2;
       },
       true},
      {"-e2 -x1200",
       [](SearchSettings& s) {
         s.maxEntrances = 2;
         s.maxSectors = 1200;
       },
       true},
      {"-t -e3 -x1000",
       [](SearchSettings& s) {
         s.singleNeighbourMode = 1;
         s.maxEntrances = 3;
         s.maxSectors = 1000;
       },
       true},
      {"-f -e2 -x1000 -m2",
       [](SearchSettings& s) {
         s.oneWayEntryMode = 1;
         s.maxEntrances = 2;
         s.maxSectors = 1000;
         s.minSectors = 2;
       },
       true},
      {"-a -g -e3 -x1000 -z0 -m0",
       [](SearchSettings& s) {
         s.exploredOnly = 1;
         s.preallocationMode = 1;
         s.maxEntrances = 3;
         s.maxSectors = 1000;
         s.entranceMultiplier = 0.0f;
         s.minSectors = 0;
       },
       true},
      {"-e4 -x1000 -m2",
       [](SearchSettings& s) {
         s.maxEntrances = 4;
         s.maxSectors = 1000;
         s.minSectors = 2;
       },
       false},
      {"-e1 -x1000 -m2",
       [](SearchSettings& s) {
         s.maxSectors = 1000;
         s.minSectors = 2;
       },
       false},
      {"-e3 -x1996, C too small",
       [](SearchSettings& s) {
         s.maxEntrances = 3;
         s.maxSectors = 1996;
       },
       false},
  };
  std::mt19937 rng(91469);
  for (const CoreCase& c : cases) {
    SearchSettings settings;
    settings.maxBubbles = 1000000;
    c.change(settings);
    size_t found = 0;
    uint64_t decided = 0;
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
      testing::CoreMapShape shape;
      shape.sectors = 2000;
      shape.largestPocket = 12 * (1 + static_cast<uint32_t>(round));
      shape.oneWayWarps = 3 + 4 * static_cast<uint32_t>(round);
      shape.sectorsWithoutData = 2;
      SectorMap map;
      testing::gridWithPockets(map, shape, rng);
      settings.totalSectors = shape.sectors;
      markOneWayWarps(map, settings.totalSectors);
      testing::FakeConsole console;
      const BubbleLimits limits = bubbleLimits(settings);
      BubbleList fast(settings.maxBubbles);
      BubbleSearch search(map, settings, limits, console);
      search.searchBubbles(fast);
      expectSame(fast, plainSearch(map, settings));
      found += fast.size();
      decided += search.candidatesSkippedAtCore() + search.candidatesLeftAtCore();
    }
    EXPECT_GT(found, 20u) << c.name;
    if (c.decides) {
      EXPECT_GT(decided, 100u) << c.name;
    } else {
      EXPECT_EQ(decided, 0u) << c.name;
    }
  }
}

// A map large enough that the search's per-sector stamps go round their
// range more than once.
TEST(SearchEquivalenceTest, LongSearchesGiveTheSameBubbles) {
  std::mt19937 rng(65535);
  SearchSettings settings;
  settings.totalSectors = 12000;
  settings.maxBubbles = 1000000;
  settings.maxEntrances = 2;
  SectorMap map;
  randomMap(map, settings.totalSectors, rng);
  markOneWayWarps(map, settings.totalSectors);

  testing::FakeConsole console;
  const BubbleLimits limits = bubbleLimits(settings);
  BubbleList found(settings.maxBubbles);
  BubbleSearch search(map, settings, limits, console);
  search.searchBubbles(found);
  ASSERT_GT(search.candidatesSeeded(), 2u * 32768u);
  ASSERT_GT(found.size(), 100u);
  expectSame(found, plainSearch(map, settings));
}

// The filter keeps copies of the very bubbles that the pairwise filter keeps.
void expectPairwiseFilterResult(const BubbleList& found) {
  BubbleList filtered(found.capacity());
  found.filterInto(filtered);
  const std::vector<size_t> kept = plainFilter(found);
  ASSERT_EQ(filtered.size(), kept.size());
  for (size_t k = 0; k < kept.size(); ++k) {
    EXPECT_TRUE(plainEquals(filtered[k], found[kept[k]]));
    EXPECT_THAT(filtered[k].entrances(), ElementsAreArray(found[kept[k]].entrances()));
  }
}

// Random bubble lists with many equal, reordered and nested bubbles, which
// the search rarely makes so densely.
TEST(SearchEquivalenceTest, FilterKeepsWhatThePairwiseFilterKeeps) {
  std::mt19937 rng(7);
  BubbleLimits limits;
  limits.maxSectorCount = 64;
  limits.maxEntranceCount = 8;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    BubbleList found(1000);
    std::vector<std::vector<uint16_t>> pool;
    const size_t count = 1 + rng() % 60;
    for (size_t b = 0; b < count; ++b) {
      std::vector<uint16_t> sectors;
      if (!pool.empty() && rng() % 2 == 0) {
        sectors = pool[rng() % pool.size()];
        switch (rng() % 4) {
          case 0: std::shuffle(sectors.begin(), sectors.end(), rng); break;
          case 1:
            if (sectors.size() > 1) sectors.pop_back();
            break;
          case 2: sectors.push_back(static_cast<uint16_t>(1 + rng() % 30)); break;
          default: break;
        }
      } else {
        const size_t size = rng() % 7;
        for (size_t k = 0; k < size; ++k) sectors.push_back(static_cast<uint16_t>(1 + rng() % 30));
      }
      pool.push_back(sectors);
      std::vector<uint16_t> entrances(
          sectors.begin(),
          sectors.begin() + static_cast<long>(std::min<size_t>(sectors.size(), rng() % 3)));
      found.append(Bubble(limits, sectors, entrances, rng() % 2, static_cast<uint8_t>(rng() % 2)));
    }
    expectPairwiseFilterResult(found);
  }
}

// Random bubble lists as growths record them: stretches of bubbles whose
// sectors each begin with those of the one before (snapshots of one growth,
// with entrance counts that rise and fall), some bubbles repeated, and
// growths that share, reorder or extend the sectors of others.
TEST(SearchEquivalenceTest, FilterOfNestedGrowthsKeepsWhatThePairwiseFilterKeeps) {
  std::mt19937 rng(16);
  BubbleLimits limits;
  limits.maxSectorCount = 200;
  limits.maxEntranceCount = 8;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    BubbleList found(100000);
    std::vector<std::vector<uint16_t>> growths;
    const size_t growthCount = 1 + rng() % 12;
    const auto sectorValues = static_cast<uint32_t>(3 + rng() % 40);
    for (size_t g = 0; g < growthCount; ++g) {
      std::vector<uint16_t> sectors;
      if (!growths.empty() && rng() % 3 == 0) {
        sectors = growths[rng() % growths.size()];
        switch (rng() % 3) {
          case 0: std::shuffle(sectors.begin(), sectors.end(), rng); break;
          case 1:
            sectors.insert(sectors.begin() + static_cast<long>(rng() % (sectors.size() + 1)),
                           static_cast<uint16_t>(1 + rng() % sectorValues));
            break;
          default: break;
        }
      } else {
        const size_t size = 1 + rng() % 30;
        for (size_t k = 0; k < size; ++k) {
          sectors.push_back(static_cast<uint16_t>(1 + rng() % sectorValues));
        }
      }
      growths.push_back(sectors);
      // The growth's snapshots: ever longer prefixes, a few of one length.
      size_t length = rng() % 3;
      const size_t snapshots = 1 + rng() % 8;
      for (size_t k = 0; k < snapshots && length <= sectors.size(); ++k) {
        const std::vector<uint16_t> prefix(sectors.begin(),
                                           sectors.begin() + static_cast<long>(length));
        std::vector<uint16_t> entrances(
            prefix.begin(),
            prefix.begin() + static_cast<long>(std::min<size_t>(prefix.size(), rng() % 4)));
        const size_t copies = rng() % 5 == 0 ? 2 : 1;
        for (size_t c = 0; c < copies; ++c) {
          found.append(
              Bubble(limits, prefix, entrances, rng() % 2, static_cast<uint8_t>(rng() % 2)));
        }
        length += rng() % 4;
      }
    }
    expectPairwiseFilterResult(found);
  }
}

}  // namespace
}  // namespace bubblefinder
