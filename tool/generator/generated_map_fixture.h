// For the tools' tests: a generated map loaded as a run loads a host's
// records, and the library's own search over it.
#ifndef BUBBLEFINDER_TOOL_GENERATED_MAP_FIXTURE_H_
#define BUBBLEFINDER_TOOL_GENERATED_MAP_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bubbles/bubble_list.h"
#include "generator/map_generator.h"
#include "search/bubble_search.h"
#include "search/one_way_marks.h"
#include "sectors/host_import.h"
#include "testing/fake_console.h"

namespace bubblefinder::tools {

// The generated map as host records, loaded and one-way-marked; a load that
// fails fails the test.
inline SectorMap generatedMap(uint32_t sectors, uint64_t seed, MapKind kind) {
  const std::vector<unsigned char> records = toHostRecords(generateMap({sectors, seed, kind}));
  SectorMap map;
  const auto n = static_cast<uint16_t>(sectors);
  EXPECT_TRUE(map.resize(n));
  EXPECT_TRUE(importHostSectors(map, records.data(), n).ok());
  markOneWayWarps(map, n);
  return map;
}

// What the library's own search finds on the map, on the calling thread;
// its console text is dropped.
inline BubbleList foundBy(const SectorMap& map, const SearchSettings& settings) {
  testing::FakeConsole console;
  BubbleList found(settings.maxBubbles);
  BubbleSearch(map, settings, bubbleLimits(settings), console).searchBubbles(found);
  return found;
}

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_GENERATED_MAP_FIXTURE_H_
